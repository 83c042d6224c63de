/*
 * Looks up, adds and drops keys in one in-memory hash indexed by content.
 */
#include "repositories/RegistrationKeys.h"

#include <QUuid>

QByteArray RegistrationKeys::keyFor(const QByteArray& content) const {
    const auto remembered = m_unanswered.constFind(content);
    if (remembered != m_unanswered.constEnd()) {
        return *remembered;
    }
    // The new key is not stored here: until rememberUnanswered is called, each call for the same
    // content gives a different key.
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

void RegistrationKeys::rememberUnanswered(const QByteArray& content, const QByteArray& key) {
    m_unanswered.insert(content, key);
}

void RegistrationKeys::forget(const QByteArray& content) {
    m_unanswered.remove(content);
}
