#include "net/HttpClient.h"

#include "net/Failure.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace {

struct DeleteLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

bool isTransportError(QNetworkReply::NetworkError error) {
    // 1..199: connection, TLS, proxy and timeout failures; 301/399: protocol failures.
    // The 2xx and 4xx codes of QNetworkReply only mirror an HTTP status that did arrive.
    const int code = static_cast<int>(error);
    return (code >= 1 && code < 200) || error == QNetworkReply::ProtocolUnknownError ||
           error == QNetworkReply::ProtocolFailure;
}

// The whole body in one buffer with room for the JSON reader's padding after it, so the
// reader can parse it in place instead of copying a large reply once more.
QByteArray readBody(QNetworkReply* reply) {
    constexpr qint64 padding = 64;
    QByteArray body;
    qint64 available = reply->bytesAvailable();
    body.reserve(available + padding);
    while (available > 0) {
        const qsizetype start = body.size();
        body.resize(start + available);
        const qint64 got = reply->read(body.data() + start, available);
        body.resize(start + qMax<qint64>(got, 0));
        if (got <= 0) {
            break;
        }
        available = reply->bytesAvailable();
    }
    return body;
}

int pending = 0;

struct PendingRequest {
    PendingRequest() { ++pending; }
    ~PendingRequest() { --pending; }
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;
};

}  // namespace

int HttpClient::pendingCount() {
    return pending;
}

QNetworkAccessManager& HttpClient::manager() {
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        // A redirect is an answer like any other; credentials never follow it elsewhere.
        instance->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *instance;
}

QByteArray HttpClient::bearer(const QString& token) {
    const QByteArray value = QByteArrayLiteral("Bearer ") + token.toUtf8();
    if (value.contains('\r') || value.contains('\n') || value.contains('\0')) {
        throw Failure(QStringLiteral(
            "O token armazenado contém caracteres que não podem ir no cabeçalho Authorization"));
    }
    return value;
}

QByteArray HttpClient::jsonContentType() {
    return QByteArrayLiteral("application/json; charset=utf-8");
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray method, QUrl url, HttpHeaders headers,
                                           QByteArray body) {
    const PendingRequest counted;
    QNetworkRequest request(url);
    for (const auto& header : headers) {
        request.setRawHeader(header.first, header.second);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(0);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        manager().sendCustomRequest(request, method, body));
    QNetworkReply* raw = reply.get();
    co_await raw;

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransportError(raw->error())) {
        throw Failure(raw->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    response.hasContentType = raw->hasRawHeader("Content-Type");
    response.contentType = raw->rawHeader("Content-Type");
    response.body = readBody(raw);
    co_return response;
}
