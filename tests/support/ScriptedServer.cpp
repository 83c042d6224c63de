/*
 * Accepts loopback connections, cuts the incoming bytes into HTTP requests, records each one and
 * answers it as scripted. onReadyRead() picks the answer, then either parks it with its socket in
 * m_held or passes it to answer(), which writes a fixed body or hands over to stream(). Requests
 * are read in event loop callbacks, so the test has to keep that loop turning, and a held request
 * waits until a release method or the destructor answers it.
 */
#include "ScriptedServer.h"

#include "TestSupport.h"
#include "net/HttpClient.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>

ScriptedResponse ScriptedResponse::json(int status, const QByteArray& body,
                                        const QByteArray& contentType) {
    ScriptedResponse response;
    response.status = status;
    if (!contentType.isEmpty()) {
        response.headers.append({QByteArrayLiteral("Content-Type"), contentType});
    }
    response.body = body;
    return response;
}

ScriptedResponse ScriptedResponse::closeConnection() {
    ScriptedResponse response;
    response.close = true;
    return response;
}

// The pattern needs at least one byte when size is positive, because stream() repeats it until a
// chunk is full. A size of 0 makes answer() take the fixed body path.
ScriptedResponse ScriptedResponse::streamed(int status, const QByteArray& pattern, qint64 size, bool declareLength) {
    ScriptedResponse response;
    response.status = status;
    response.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    response.streamPattern = pattern;
    response.streamSize = size;
    response.declareLength = declareLength;
    return response;
}

// The first match wins, whatever its case. A missing header and one with an empty value both give
// an empty result; hasHeader() tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return h.second;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

ScriptedServer::ScriptedServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    m_default = ScriptedResponse::json(200, QByteArrayLiteral("{}"));
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedServer::onNewConnection);
    // Port 0 lets the system choose a free port, which port() reports afterwards.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("scripted server cannot listen: %s", qPrintable(m_server->errorString()));
    }
}

ScriptedServer::~ScriptedServer() {
    // Let every request the test left under way get its answer (or its failure), so no
    // coroutine is still waiting for a reply when the test ends.
    releaseHeld();
    testsupport::spinUntil([] { return HttpClient::pendingCount() == 0; }, 5000);
    m_server->close();
    // onNewConnection() makes this object the sockets' parent, so they are found here. Aborting
    // them makes requests still unanswered fail, and the second wait lets those failures be
    // handled.
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        socket->abort();
    }
    testsupport::spinUntil([] { return HttpClient::pendingCount() == 0; }, 5000);
}

quint16 ScriptedServer::port() const {
    return m_server->serverPort();
}

QString ScriptedServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void ScriptedServer::enqueue(const ScriptedResponse& response) {
    m_queue.append(response);
}

void ScriptedServer::setDefault(const ScriptedResponse& response) {
    m_default = response;
}

void ScriptedServer::setResponder(std::function<ScriptedResponse(const RecordedRequest&)> responder) {
    m_responder = std::move(responder);
}

void ScriptedServer::releaseFirstHeld() {
    if (m_held.isEmpty()) {
        return;
    }
    const Held first = m_held.takeFirst();
    // The pointer is null if the connection was deleted while held; its entry is then dropped
    // without an answer.
    if (first.socket) {
        ScriptedResponse response = first.response;
        response.hold = false;
        answer(first.socket, response);
    }
}

void ScriptedServer::releaseHeld() {
    // The list is copied and cleared before answering, so a request held in the meantime joins the
    // fresh list and waits for a later release.
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held& h : held) {
        if (h.socket) {
            ScriptedResponse response = h.response;
            response.hold = false;
            answer(h.socket, response);
        }
    }
}

void ScriptedServer::onNewConnection() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ScriptedServer::onReadyRead(QTcpSocket* socket) {
    // Bytes of an unfinished request are kept in a property of the socket between signals. The
    // loop below covers the opposite case, several requests arriving in one read.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    for (;;) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            break;
        }
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                length = value.toLongLong();
            }
        }
        // The body starts 4 bytes after end, past the blank line. With "POST /x HTTP/1.1" and
        // "Content-Length: 5" as the only header, end is 35 and the request is complete at 44
        // bytes; with fewer, the head is parsed again on the next read. Without a Content-Length
        // the body counts as empty.
        if (buffer.size() < end + 4 + length) {
            break;
        }
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        m_requests.append(request);

        // The request is already recorded, so a responder that looks at requests() finds it there.
        // Queued answers go first, even when a responder is set.
        const ScriptedResponse response = !m_queue.isEmpty() ? m_queue.takeFirst()
                                          : m_responder      ? m_responder(request)
                                                             : m_default;
        if (response.hold) {
            m_held.append({socket, response});
        } else {
            answer(socket, response);
        }
        // Emitted after the answer is written or parked, so heldCount() already includes a held
        // request when directly connected slots run.
        Q_EMIT requestReceived(static_cast<int>(m_requests.size()) - 1);
    }
    socket->setProperty("buffer", buffer);
}

void ScriptedServer::answer(QTcpSocket* socket, const ScriptedResponse& response) {
    // Closing takes precedence over everything else in the response, and no byte is sent.
    if (response.close) {
        socket->abort();
        return;
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
    for (const auto& h : response.headers) {
        bytes += h.first + ": " + h.second + "\r\n";
    }
    if (response.streamSize > 0) {
        stream(socket, response, bytes);
        return;
    }
    // The length comes from the actual body, so scripted headers should not carry their own
    // Content-Length.
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    bytes += response.body;
    socket->write(bytes);
    socket->flush();
}

void ScriptedServer::stream(QTcpSocket* socket, const ScriptedResponse& response, QByteArray head) {
    head += response.declareLength ? "Content-Length: " + QByteArray::number(response.streamSize) + "\r\n\r\n"
                                   : QByteArray("Connection: close\r\n\r\n");
    socket->write(head);
    constexpr qint64 chunkSize = 256 * 1024;
    QByteArray chunk;
    // Whole patterns are added until the chunk reaches 256 KiB, so it may end slightly larger: a
    // 10-byte pattern gives 26215 copies, or 262150 bytes. Full chunks therefore join on a pattern
    // boundary, and only the last write may cut one short.
    while (chunk.size() < chunkSize) {
        chunk += response.streamPattern;
    }
    // Shared because the connection below stores its own copy of the lambda, and both copies must
    // count down the same remainder.
    auto left = std::make_shared<qint64>(response.streamSize);
    const bool closeAtEnd = !response.declareLength;
    auto more = [socket, chunk, left, closeAtEnd] {
        // At most two chunks wait in the socket at any time.
        while (*left > 0 && socket->bytesToWrite() < 2 * chunkSize) {
            const qint64 n = std::min<qint64>(*left, chunk.size());
            socket->write(chunk.constData(), n);
            *left -= n;
        }
        // Closing waits until the socket has passed on all its bytes. The value -1 then marks the
        // end, so a later signal cannot disconnect again.
        if (*left == 0 && closeAtEnd && socket->bytesToWrite() == 0) {
            *left = -1;
            socket->disconnectFromHost();
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}
