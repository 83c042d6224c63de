#include "net/HttpClient.h"

#include "core/Failure.h"
#include "net/TransportFailure.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct DeleteLater {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Keeps nothing: a Set-Cookie of the API is never sent back, not after "Sair" either.
class CookielessJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The body of a request that changes something (POST, PATCH), which must never reach the API
// twice. Qt 6.4 sends a request once more when the connection closes before any answer,
// whatever its method (a fresh connection too), and rewinds the body for it. This body cannot
// be rewound once read while no answer has begun, so Qt fails the request with
// ContentReSendError instead of sending it again. Once an answer has begun a rewind is
// harmless and allowed: Qt rewinds for a 307 or 308 that it does not follow (the redirect
// policy is manual) and sends nothing.
//
// Qt reads it on this thread and only through QIODevice: random access (so Qt does not copy
// it into a buffer of its own, which it would rewind freely), unbuffered, read-only.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // The reply whose answer, once begun, makes a rewind harmless.
    void watch(QNetworkReply* reply) { m_reply = reply; }
    // True when Qt asked to send the request again and was refused.
    bool refusedResend() const { return m_refusedResend; }

    qint64 size() const override { return m_bytes.size(); }

    bool seek(qint64 position) override {
        if (position != pos() && !mayRewind()) {
            m_refusedResend = true;
            return false;
        }
        return QIODevice::seek(position);
    }

    bool reset() override { return seek(0); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min(maxSize, m_bytes.size() - pos());
        if (count <= 0) {
            return 0;
        }
        std::memcpy(data, m_bytes.constData() + pos(), static_cast<size_t>(count));
        return count;
    }

    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool mayRewind() const {
        return pos() == 0 ||
               (m_reply && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    }

    QByteArray m_bytes;
    QPointer<QNetworkReply> m_reply;
    bool m_refusedResend = false;
};

// Qt's own idempotent methods may go out again; every other one is sent as a OneShotBody.
bool mayBeSentTwice(const QByteArray& method) {
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "TRACE" ||
           method == "PUT" || method == "DELETE";
}

// Room after the body for the JSON reader's padding, so it can parse the body in place
// instead of copying a large reply once more.
constexpr qint64 readerPadding = 64;

// How much the network stack buffers ahead of us; beyond it, it stops reading the socket
// until we have taken the data, so a large reply never piles up unread.
constexpr qint64 stackBufferBytes = 1024 * 1024;

int transferTimeout = 120000;

// Qt reports a status of 400 or more as an error code of its own (401 as
// AuthenticationRequiredError, 407 as ProxyAuthenticationRequiredError, ...), while the reply
// itself arrived complete: such a reply is handed back as the status it is.
bool mirrorsStatus(QNetworkReply::NetworkError error, int status) {
    if (status < 400) {
        return false;
    }
    const int code = static_cast<int>(error);
    return error == QNetworkReply::ProxyAuthenticationRequiredError ||
           error == QNetworkReply::ProtocolInvalidOperationError || (code >= 201 && code <= 299) ||
           (code >= 401 && code <= 499);
}

// Our text for a request that got no complete reply, with Qt's detail in parentheses.
TransportFailure transportFailure(QNetworkReply::NetworkError error, const QString& detail) {
    QString text;
    bool arrived = true;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        text = QStringLiteral("Conexão recusada pelo servidor da API");
        arrived = false;
        break;
    case QNetworkReply::HostNotFoundError:
        text = QStringLiteral("Servidor da API não encontrado");
        arrived = false;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        text = QStringLiteral("Falha na conexão segura (TLS) com a API");
        arrived = false;
        break;
    case QNetworkReply::TimeoutError:
        text = QStringLiteral("Tempo esgotado ao conectar à API");
        arrived = false;
        break;
    case QNetworkReply::RemoteHostClosedError:
        text = QStringLiteral("A API encerrou a conexão antes do fim da resposta");
        break;
    case QNetworkReply::OperationCanceledError:
        // The only cancel left here is the transfer timeout's: our own stops are told apart.
        text = QStringLiteral("A API ficou %1 s sem enviar nada; a conexão foi encerrada")
                   .arg(QString::number(transferTimeout / 1000.0));
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        text = QStringLiteral("Rede indisponível");
        arrived = false;
        break;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        text = QStringLiteral("Falha no proxy de rede");
        arrived = false;
        break;
    case QNetworkReply::ProtocolUnknownError:
        text = QStringLiteral("Protocolo não suportado");
        arrived = false;
        break;
    case QNetworkReply::ProtocolFailure:
        text = QStringLiteral("Resposta HTTP malformada");
        break;
    default:
        text = QStringLiteral("Falha de rede");
        break;
    }
    return TransportFailure(text + QStringLiteral(" (") + detail + QLatin1Char(')'), arrived);
}

// The body, read as it arrives, up to HttpClient::maxReplyBytes.
struct Download {
    enum class Stop { None, TooLarge, Encoded };

    QByteArray body;
    Stop stop = Stop::None;
    QByteArray encoding;

    void halt(QNetworkReply* reply, Stop why) {
        stop = why;
        // Not from inside the reply's own signal: the reply finishes on its next turn.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    void onHeaders(QNetworkReply* reply) {
        if (stop != Stop::None) {
            return;
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        if (!coding.isEmpty() && coding != "identity" && !(length.isValid() && length.toLongLong() == 0)) {
            encoding = coding;
            halt(reply, Stop::Encoded);
        } else if (length.isValid() && length.toLongLong() > HttpClient::maxReplyBytes) {
            halt(reply, Stop::TooLarge);
        } else if (length.isValid()) {
            body.reserve(length.toLongLong() + readerPadding);
        }
    }

    void take(QNetworkReply* reply) {
        if (stop != Stop::None || !reply->isOpen()) {
            return;
        }
        const qint64 available = reply->bytesAvailable();
        if (available <= 0) {
            return;
        }
        const qint64 start = body.size();
        if (start + available > HttpClient::maxReplyBytes) {
            halt(reply, Stop::TooLarge);
            return;
        }
        if (body.capacity() < start + available + readerPadding) {
            body.reserve(std::min(std::max(2 * body.capacity(), start + available + readerPadding),
                                  HttpClient::maxReplyBytes + readerPadding));
        }
        body.resize(start + available);
        const qint64 got = reply->read(body.data() + start, available);
        body.resize(start + std::max<qint64>(got, 0));
    }
};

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

int HttpClient::transferTimeoutMs() {
    return transferTimeout;
}

void HttpClient::setTransferTimeoutMs(int milliseconds) {
    transferTimeout = milliseconds;
}

QNetworkAccessManager& HttpClient::manager() {
    static QPointer<QNetworkAccessManager> instance;
    if (!instance) {
        instance = new QNetworkAccessManager(QCoreApplication::instance());
        // Gone while the application still is: as a mere child it would go after the
        // application's own teardown, and its HTTP thread, still running until then, could
        // deliver an event through an application that no longer exists (a crash on exit).
        qAddPostRoutine([] { delete instance.data(); });
        // A redirect is an answer like any other; credentials never follow it elsewhere.
        instance->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        instance->setCookieJar(new CookielessJar);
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
    // The body as it was sent: Qt would otherwise ask for gzip and inflate the reply itself,
    // outside the cap on what is read (a small bomb inflates to gigabytes). A reply in a
    // coding that was not asked for is refused below.
    request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(transferTimeout);

    OneShotBody* oneShot = nullptr;
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (mayBeSentTwice(method)) {
        reply.reset(manager().sendCustomRequest(request, method, body));
    } else {
        auto owned = std::make_unique<OneShotBody>(std::move(body));
        oneShot = owned.get();
        reply.reset(manager().sendCustomRequest(request, method, oneShot));
        // The body goes with the reply: Qt may still hold it until the reply is deleted.
        owned.release()->setParent(reply.get());
        oneShot->watch(reply.get());
    }
    QNetworkReply* raw = reply.get();
    raw->setReadBufferSize(stackBufferBytes);

    Download download;
    {
        // The connections end with this scope, before `download` goes.
        QObject watcher;
        QObject::connect(raw, &QNetworkReply::metaDataChanged, &watcher,
                         [&download, raw] { download.onHeaders(raw); });
        QObject::connect(raw, &QIODevice::readyRead, &watcher, [&download, raw] { download.take(raw); });
        co_await raw;
        download.take(raw);
    }

    if (download.stop == Download::Stop::TooLarge) {
        throw TransportFailure(QStringLiteral("Resposta da API maior que o limite de %1 MiB; a leitura foi interrompida")
                                   .arg(maxReplyBytes / (1024 * 1024)),
                               true);
    }
    if (download.stop == Download::Stop::Encoded) {
        throw TransportFailure(QStringLiteral("Resposta da API em codificação não pedida (Content-Encoding: %1); "
                                              "não pode ser lida")
                                   .arg(QString::fromLatin1(download.encoding)),
                               true);
    }
    if (oneShot && oneShot->refusedResend() && raw->error() != QNetworkReply::NoError) {
        // The connection closed under a request that may have arrived; Qt wanted to send it
        // again. The same failure as a connection that closed before the answer.
        throw transportFailure(QNetworkReply::RemoteHostClosedError,
                               QCoreApplication::translate("QHttp", "Connection closed"));
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() ||
        (raw->error() != QNetworkReply::NoError && !mirrorsStatus(raw->error(), status.toInt()))) {
        throw transportFailure(raw->error(), raw->errorString());
    }
    HttpResponse response;
    response.status = status.toInt();
    response.hasContentType = raw->hasRawHeader("Content-Type");
    response.contentType = raw->rawHeader("Content-Type");
    download.body.reserve(download.body.size() + readerPadding);
    response.body = std::move(download.body);
    co_return response;
}
