#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// A complete HTTP reply: status, the Content-Type header as sent, and the body bytes.
struct HttpResponse {
    int status = 0;
    QByteArray contentType;
    bool hasContentType = false;
    QByteArray body;
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The program's one HTTP client. Every request waits without blocking the UI thread and
// has no time limit; a request that gets no complete reply (no connection, name lookup,
// TLS handshake, dropped connection) fails with the network stack's own text.
class HttpClient {
public:
    static QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, HttpHeaders headers,
                                          QByteArray body);

    // The long-lived access manager shared by every request (and by picture downloads).
    static QNetworkAccessManager& manager();

    // How many requests are under way (sent, their reply not yet handed back).
    static int pendingCount();

    // "Bearer " + token for the Authorization header. Raises a Failure when the token holds a
    // line break or NUL, which would end the header and start another one (never shows it).
    static QByteArray bearer(const QString& token);

    // "application/json; charset=utf-8": a JSON body is always sent as UTF-8.
    static QByteArray jsonContentType();
};
