/*
 * Waits on the event loop for tests, builds their input and collects diagnostic lines. runTask()
 * depends on spinUntil() to move its coroutine forward, while DiagnosticsCapture replaces the
 * Diagnostics sink and puts the previous one back, so nested captures must end in reverse order.
 */
#include "TestSupport.h"

#include <QFile>

#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

namespace testsupport {

bool spinUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!done()) {
            // processEvents() alone may leave deleteLater() objects waiting, so their deletion is
            // delivered explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(1);
        }
    }
    return true;
}

bool escreverCsvGrande(const QString& caminho, qint64 bytes) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write("id,nome,andar,tipo,ocupada\r\n") < 0) {
        return false;
    }
    QByteArray linhas;
    // Each row takes 27 bytes, so a block is 1,080,000 bytes and the file can exceed the requested
    // size by almost that much.
    for (int i = 0; i < 40000; ++i) {
        linhas += "s1,Vaga 1,1,Electric,n\xc3\xa3o\r\n";
    }
    while (arquivo.size() < bytes) {
        if (arquivo.write(linhas) != linhas.size()) {
            return false;
        }
    }
    return true;
}

QString closedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Texts are inserted unescaped, so they must not contain quotes or backslashes.
QByteArray espacoJson(const QString& id, const ParkingSpaceModel& vaga) {
    return QByteArray(R"({"id":")") + id.toUtf8() + R"(","floor":)" + QByteArray::number(vaga.floor()) +
           R"(,"name":")" + vaga.name().toUtf8() + R"(","isOccupied":)" + (vaga.isOccupied() ? "true" : "false") +
           R"(,"type":")" + vaga.type().toUtf8() + "\"}";
}

}  // namespace testsupport

DiagnosticsCapture::DiagnosticsCapture() {
    m_previous = Diagnostics::setSink([this](const QString& line) { lines.append(line); });
}

DiagnosticsCapture::~DiagnosticsCapture() {
    Diagnostics::setSink(std::move(m_previous));
}
