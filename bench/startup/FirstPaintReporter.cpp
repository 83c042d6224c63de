// Linked into the two programs that bench-startup launches (its copy of the program and the
// minimal window), never into the program itself: when the application object is created it
// starts watching every event, and once the first widget has been painted (and the frame
// flushed) it prints "first-paint <ms since process start>" to standard output. With
// BENCH_EXIT_AT_FIRST_PAINT set it then quits, so that a profiler sees only the way to the
// first paint.

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from the kernel's start time (clock ticks).
long long msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // Field 22 (starttime) counts from the end of the command name in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) {
        return -1;
    }
    const double startSeconds = fields.at(19).toDouble() / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<long long>((now.tv_sec + now.tv_nsec / 1e9 - startSeconds) * 1000.0);
}

class FirstPaintReporter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The whole window is painted in one pass: report once it has been flushed.
            QTimer::singleShot(0, this, [this] {
                std::printf("first-paint %lld\n", msSinceProcessStart());
                std::fflush(stdout);
                QCoreApplication::instance()->removeEventFilter(this);
                if (qEnvironmentVariableIsSet("BENCH_EXIT_AT_FIRST_PAINT")) {
                    QCoreApplication::exit(0);
                }
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

void installFirstPaintReporter() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new FirstPaintReporter(app));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPaintReporter)
