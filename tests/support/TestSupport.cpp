#include "TestSupport.h"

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
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(1);
        }
    }
    return true;
}

}  // namespace testsupport

DiagnosticsCapture::DiagnosticsCapture() {
    m_previous = Diagnostics::setSink([this](const QString& line) { lines.append(line); });
}

DiagnosticsCapture::~DiagnosticsCapture() {
    Diagnostics::setSink(std::move(m_previous));
}
