// Start-up benchmark: launches the program (bench-tuvira-admin: the program built with a
// first-paint reporter, see CMakeLists.txt), bench-minimal-window (an empty Qt window) and
// bench-text-window (the same with one line of text) N times each, alternately, under the
// current platform, and prints for each the median time from process start to the first
// paint of the first screen and the median resident memory (VmRSS) once idle, with the
// program's ratio to the minimal window, the text window's share of it, and the program's
// ratio to the window with one line of text, beside the goals: at most 1.3 times its time
// and 1.25 times its memory (the goals are against that window because the fonts alone cost
// about 1.3 times the empty window's start, which the program cannot avoid).
//
//   xvfb-run -a build/bin/bench-startup [--runs 15] [--idle-ms 1500]
//
// Time is measured here, from just before the launch until the child's line
// "first-paint <ms>" arrives; the child's own figure, from
// the kernel's process start time in clock ticks, is printed beside it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

struct Run {
    double msToPaint = 0;  // measured by this program
    double childMs = 0;    // reported by the child
    double rssMiB = 0;     // VmRSS once idle
};

struct Series {
    QString name;
    QString path;
    std::vector<Run> runs;
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

std::optional<double> residentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2) {
                return parts.at(1).toDouble() / 1024.0;  // kB
            }
        }
    }
    return std::nullopt;
}

std::optional<Run> launch(const QString& path, int idleMs, QTextStream& err) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());

    QElapsedTimer timer;
    timer.start();
    process.start(path, QStringList());
    std::optional<Run> run;
    QByteArray out;
    while (process.waitForReadyRead(20000)) {
        out += process.readAllStandardOutput();
        const qsizetype at = out.indexOf("first-paint ");
        const qsizetype end = at >= 0 ? out.indexOf('\n', at) : -1;
        if (end >= 0) {
            Run r;
            r.msToPaint = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            r.childMs = out.mid(at + 12, end - at - 12).trimmed().toDouble();
            run = r;
            break;
        }
    }
    if (!run) {
        err << path << ": no first paint (" << process.errorString() << ")\n";
    } else {
        QThread::msleep(static_cast<unsigned long>(idleMs));
        if (const auto rss = residentMiB(process.processId())) {
            run->rssMiB = *rss;
        } else {
            err << path << ": cannot read VmRSS\n";
            run.reset();
        }
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    int runs = 15;
    int idleMs = 1500;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--runs")) {
            runs = std::max(1, args.at(i + 1).toInt());
        } else if (args.at(i) == QLatin1String("--idle-ms")) {
            idleMs = std::max(0, args.at(i + 1).toInt());
        }
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        err << "no display: run under xvfb-run -a\n";
        return 2;
    }

    const QString dir = QCoreApplication::applicationDirPath();
    std::vector<Series> series{
        {QStringLiteral("tuvira-admin"), dir + QStringLiteral("/bench-tuvira-admin"), {}},
        {QStringLiteral("minimal window"), dir + QStringLiteral("/bench-minimal-window"), {}},
        {QStringLiteral("one text line"), dir + QStringLiteral("/bench-text-window"), {}}};
    for (const Series& s : series) {
        if (!QFile::exists(s.path)) {
            err << "missing " << s.path << '\n';
            return 2;
        }
    }

    // One warm-up launch each, so both start from the same disk cache.
    for (Series& s : series) {
        launch(s.path, 0, err);
    }
    for (int i = 0; i < runs; ++i) {
        for (Series& s : series) {
            if (auto run = launch(s.path, idleMs, err)) {
                s.runs.push_back(*run);
            }
        }
    }

    out << "startup: " << runs << " runs each, platform "
        << (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ? QStringLiteral("default")
                                                           : qEnvironmentVariable("QT_QPA_PLATFORM"))
        << ", memory read " << idleMs << " ms after the first paint\n";
    std::vector<double> medianMs;
    std::vector<double> medianRss;
    for (const Series& s : series) {
        std::vector<double> ms;
        std::vector<double> child;
        std::vector<double> rss;
        for (const Run& r : s.runs) {
            ms.push_back(r.msToPaint);
            child.push_back(r.childMs);
            rss.push_back(r.rssMiB);
        }
        medianMs.push_back(median(ms));
        medianRss.push_back(median(rss));
        out << QStringLiteral(
                   "  %1  first paint median %2 ms (child's own count %3 ms)  VmRSS median %4 MiB  [%5 "
                   "runs]\n")
                   .arg(s.name, -15)
                   .arg(medianMs.back(), 0, 'f', 1)
                   .arg(median(child), 0, 'f', 0)
                   .arg(medianRss.back(), 0, 'f', 1)
                   .arg(s.runs.size());
    }
    if (std::any_of(series.begin(), series.end(), [](const Series& s) { return s.runs.empty(); })) {
        err << "a series has no successful run\n";
        return 1;
    }
    const double timeRatio = medianMs[0] / medianMs[1];
    const double memoryRatio = medianRss[0] / medianRss[1];
    out << QStringLiteral("  ratio to the minimal window: time %1x, memory %2x\n")
               .arg(timeRatio, 0, 'f', 2)
               .arg(memoryRatio, 0, 'f', 2);
    out << QStringLiteral(
               "  the window with one text line to the minimal window: time %1x, memory %2x (the fonts' "
               "share)\n")
               .arg(medianMs[2] / medianMs[1], 0, 'f', 2)
               .arg(medianRss[2] / medianRss[1], 0, 'f', 2);
    out << QStringLiteral(
               "  the program to the window with one text line: time %1x [goal: at most 1.3x], memory %2x "
               "[goal: at most 1.25x]\n")
               .arg(medianMs[0] / medianMs[2], 0, 'f', 2)
               .arg(medianRss[0] / medianRss[2], 0, 'f', 2);
    return 0;
}
