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

// The program's one HTTP client. Every request waits without blocking the UI thread. A reply
// that arrived with a status line is handed back whatever its status (3xx, 401, 407
// included); a request that gets no complete, readable reply raises a TransportFailure:
// no connection, name lookup, TLS handshake, a dropped connection, nothing received for
// transferTimeoutMs(), a body over maxReplyBytes, a content coding that was not asked for.
//
// Beside the caller's headers only the protocol's own go out (host, length, user agent,
// "Accept-Encoding: identity"): no cookie is kept or sent back, nothing is cached.
class HttpClient {
public:
    // The largest reply body read. The largest reply the program is built for, the locations
    // of 100,000 parking spaces, is about 11 MB; 32 MiB leaves room for three times as much.
    // It is not set higher because the JSON reader needs several bytes of its own per byte of
    // reply: a reply at the cap already costs some hundreds of MB to read, and a hostile
    // server must not be able to make one reply cost gigabytes.
    static constexpr qint64 maxReplyBytes = 32 * 1024 * 1024;

    static QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, HttpHeaders headers,
                                          QByteArray body);

    // A transfer during which nothing at all arrives for this long fails. A slow reply that
    // keeps arriving is waited for. 120 s unless changed; tests shorten it.
    static int transferTimeoutMs();
    static void setTransferTimeoutMs(int milliseconds);

    // The long-lived access manager shared by every request (and by picture downloads). It
    // keeps no cookies.
    static QNetworkAccessManager& manager();

    // How many requests are under way (sent, their reply not yet handed back).
    static int pendingCount();

    // "Bearer " + token for the Authorization header. Raises a Failure when the token holds a
    // line break or NUL, which would end the header and start another one (never shows it).
    static QByteArray bearer(const QString& token);

    // "application/json; charset=utf-8": a JSON body is always sent as UTF-8.
    static QByteArray jsonContentType();
};
