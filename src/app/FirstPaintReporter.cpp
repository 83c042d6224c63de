#include "app/FirstPaintReporter.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QList>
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

}  // namespace

void FirstPaintReporter::installIfAsked(QObject* widget) {
    if (qEnvironmentVariable("TUVIRA_REPORT_FIRST_PAINT") == QLatin1String("1")) {
        widget->installEventFilter(new FirstPaintReporter(widget));
    }
}

bool FirstPaintReporter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // Report after the whole frame has been painted and flushed.
        QTimer::singleShot(0, this, [] {
            std::printf("first-paint %lld\n", msSinceProcessStart());
            std::fflush(stdout);
        });
    }
    return false;
}
