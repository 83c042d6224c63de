#pragma once

#include <QByteArray>
#include <QHash>

// The Idempotency-Key of each location registration. A registration gets a new random UUID,
// except one whose outcome is unknown: sent, and no usable answer came back, so the API may
// or may not have registered it. That one is remembered with its key for as long as the
// program runs, and the same location sent again, from any registration screen, goes out
// with the same key: the API registers it at most once. An answer, a success or a refusal,
// forgets it.
//
// A registration is known by its content: the address it goes to and its body as sent, so
// "15" and " 15 " typed in a box are the same registration.
class RegistrationKeys {
public:
    // The key to send `content` with: the remembered one, else a new one.
    QByteArray keyFor(const QByteArray& content) const;
    // `content` went out with `key` and no usable answer came.
    void rememberUnanswered(const QByteArray& content, const QByteArray& key);
    // The API answered `content`.
    void forget(const QByteArray& content);

private:
    QHash<QByteArray, QByteArray> m_unanswered;
};
