#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// One scripted answer: status, headers and raw body bytes as given. `close` drops the
// connection without answering; `hold` keeps the request waiting until releaseHeld().
// A streamed answer sends `streamSize` bytes repeating `streamPattern` instead of `body`,
// written as the connection takes them (the server never holds them whole); without
// `declareLength` it sends no Content-Length and ends the body by closing the connection.
struct ScriptedResponse {
    int status = 200;
    RawHeaders headers;
    QByteArray body;
    bool close = false;
    bool hold = false;
    qint64 streamSize = 0;
    QByteArray streamPattern;
    bool declareLength = true;

    static ScriptedResponse json(int status, const QByteArray& body,
                                 const QByteArray& contentType = "application/json; charset=utf-8");
    static ScriptedResponse closeConnection();
    static ScriptedResponse streamed(int status, const QByteArray& pattern, qint64 size, bool declareLength);
    ScriptedResponse held() const {
        ScriptedResponse copy = *this;
        copy.hold = true;
        return copy;
    }
};

// One request as it arrived: method, target with query, headers in order, raw body.
struct RecordedRequest {
    QByteArray method;
    QByteArray target;
    RawHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
};

// A small HTTP/1.1 server on loopback with a free port, run on the test's own event loop.
// Answers come from a queue, then from the default answer.
class ScriptedServer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedServer(QObject* parent = nullptr);
    ~ScriptedServer() override;

    quint16 port() const;
    QString baseUrl() const;  // "http://127.0.0.1:PORT", no trailing slash

    void enqueue(const ScriptedResponse& response);
    void setDefault(const ScriptedResponse& response);
    // With the queue empty, each request is answered by `responder` as it arrives (an API
    // with a state of its own) instead of the default answer; an empty function goes back.
    void setResponder(std::function<ScriptedResponse(const RecordedRequest&)> responder);

    const QList<RecordedRequest>& requests() const { return m_requests; }
    int heldCount() const { return static_cast<int>(m_held.size()); }
    void releaseHeld();
    // Answers the request held longest; the others stay held.
    void releaseFirstHeld();

Q_SIGNALS:
    void requestReceived(int index);

private:
    struct Held {
        QPointer<QTcpSocket> socket;
        ScriptedResponse response;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ScriptedResponse& response);
    void stream(QTcpSocket* socket, const ScriptedResponse& response, QByteArray head);

    QTcpServer* m_server;
    QList<ScriptedResponse> m_queue;
    ScriptedResponse m_default;
    std::function<ScriptedResponse(const RecordedRequest&)> m_responder;
    QList<RecordedRequest> m_requests;
    QList<Held> m_held;
};
