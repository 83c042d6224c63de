#pragma once

#include "app/Diagnostics.h"
#include "core/Failure.h"
#include "models/ParkingSpaceModel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The outcome of a task driven to its end by the test's event loop.
template <class T>
struct Outcome {
    bool done = false;
    bool failed = false;
    QString error;  // the failure's text
    std::optional<T> value;
};

template <>
struct Outcome<void> {
    bool done = false;
    bool failed = false;
    QString error;
};

namespace testsupport {

template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (const std::exception& error) {
        outcome->failed = true;
        outcome->error = failureText(error);
    }
    outcome->done = true;
}

// Runs the event loop until `done()` or the deadline.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 20000);

// "http://127.0.0.1:PORT" for a loopback port where nobody listens.
QString closedPortUrl();

// A space as the API's locations reply writes it.
QByteArray espacoJson(const QString& id, const ParkingSpaceModel& vaga);

// Writes at `caminho` a CSV file of spaces' edits of at least `bytes` bytes (the same row
// over and over), long enough that its reading can be watched and stopped; false when it
// cannot be written.
bool escreverCsvGrande(const QString& caminho, qint64 bytes);

}  // namespace testsupport

// Drives `task` to its end (or 20 s) on the event loop. Failures are caught inside the
// coroutine, so a throwing task cannot hang the test.
template <class T>
Outcome<T> runTask(QCoro::Task<T> task, int timeoutMs = 20000) {
    auto outcome = std::make_shared<Outcome<T>>();
    auto driver = testsupport::capture<T>(std::move(task), outcome);
    testsupport::spinUntil([&] { return outcome->done; }, timeoutMs);
    if (!outcome->done) {
        outcome->failed = true;
        outcome->error = QStringLiteral("timed out");
    }
    return *outcome;
}

// Collects diagnostic lines while it lives.
class DiagnosticsCapture {
public:
    DiagnosticsCapture();
    ~DiagnosticsCapture();
    QStringList lines;

private:
    Diagnostics::Sink m_previous;
};
