// The yardstick of bench-startup: an empty Qt window of the program's initial size that
// reports its first paint the same way the program does (TUVIRA_REPORT_FIRST_PAINT=1).

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

long long msSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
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
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [] {
                std::printf("first-paint %lld\n", msSinceProcessStart());
                std::fflush(stdout);
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1120, 760);
    if (qEnvironmentVariable("TUVIRA_REPORT_FIRST_PAINT") == QLatin1String("1")) {
        window.installEventFilter(new FirstPaintReporter(&window));
    }
    window.show();
    return QApplication::exec();
}
