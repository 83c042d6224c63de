// Saving many edits: 1,000 pending edits saved through the reservation screen's state
// against the real tuvira-api on loopback, beside a plain HTTP client that sends the same
// 1,000 PATCH requests (same addresses, headers and bodies) one after the other through one
// QNetworkAccessManager of its own, which keeps its connection alive between them.
//
// The state reads the token from the real Secret Service for every request, so this runs in
// a session with one, for example the tests' throwaway session:
//   dbus-run-session -- scripts/with-test-session.sh build/bin/bench-save-edits [--runs 3] [--edits 1000]
//
// Runs alternate (plain, state, plain, state, ...). For each it prints the wall-clock time,
// the GUI thread's processor time, and the longest stretch in which the event loop did not
// run: a precise 1 ms timer ticks throughout, and the longest gap between two ticks, less the
// 1 ms it waits by design, is the stall. Each gap's processor time is printed beside it: on
// a machine shared with other work, a wall-clock gap far beyond it is time when the thread
// did not have the processor.
//
// Goal: no stall over 16 ms. The state's ratio to the plain client is printed beside the
// floor that the token reads set (the token is read before each request, and that read alone
// takes longer than a plain request here), with no goal of its own.
#include "app/Locator.h"
#include "models/ParkingSpaceKind.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "repositories/AuthRepository.h"
#include "net/HttpClient.h"
#include "net/RequestBody.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

const QString email = QStringLiteral("bench@tuvira.test");
const QString password = QStringLiteral("senha-do-benchmark");

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// tuvira-api on a free loopback port with demo data, its request log discarded, its database
// in memory-backed storage when there is some (/dev/shm), so the disk's flushes do not
// drown what the two clients differ in.
class ApiServer {
public:
    ApiServer() : m_dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/bench-save-XXXXXX")
                                                                 : QDir::tempPath() + QStringLiteral("/bench-save-XXXXXX")) {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral(TUVIRA_API_BINARY),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                         m_dir.filePath(QStringLiteral("api.sqlite3")), QStringLiteral("--admin-email"), email,
                         QStringLiteral("--admin-password-file"), QStringLiteral("-"), QStringLiteral("--demo")});
        if (!m_process.waitForStarted(10000)) {
            return;
        }
        m_process.write(password.toUtf8() + '\n');
        m_process.closeWriteChannel();
        while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) {
        }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("listening on "))) {
            m_baseUrl = line.mid(13);
        }
    }
    ~ApiServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString baseUrl() const { return m_baseUrl; }
    QString databaseDir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_baseUrl;
};

// The runs wait in a real event loop, as the program does (blocked in the system until
// something happens): a loop that polls and sleeps between looks would add up to a sleep's
// length to every wait of the two clients. A run that hangs ends after ten minutes.
void runLoop(QEventLoop& loop, const std::function<bool()>& done) {
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(600000);
    if (!done()) {
        loop.exec();
    }
}

// Ticks every millisecond while it lives and keeps the longest gap between two ticks.
class StallWatch {
public:
    StallWatch() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
        m_clock.start();
        m_lastCpu = threadCpuMs();
        m_timer.start();
    }
    double longestGapMs() const { return m_longest; }
    double longestGapCpuMs() const { return m_longestCpu; }

private:
    void tick() {
        const qint64 now = m_clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        const double gap = double(now - m_last) / 1e6;
        if (gap > m_longest) {
            m_longest = gap;
            m_longestCpu = cpu - m_lastCpu;
        }
        m_last = now;
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    double m_lastCpu = 0;
    double m_longest = 0;
    double m_longestCpu = 0;
};

struct RunFigures {
    double wallMs = 0;
    double cpuMs = 0;
    double stallMs = 0;     // longest gap between ticks, less the 1 ms interval
    double stallCpuMs = 0;  // processor time of the GUI thread within that gap
    bool ok = false;
};

// The edits: space i % n of the location, each with other values than the one before.
QList<ParkingSpaceModel> makeEdits(const QList<ParkingSpaceModel>& spaces, int count) {
    static const QString kinds[] = {QStringLiteral("Electric"), QStringLiteral("Combustion"), QStringLiteral("Pcd")};
    QList<ParkingSpaceModel> edits;
    for (int i = 0; i < count; ++i) {
        const ParkingSpaceModel& space = spaces.at(i % spaces.size());
        edits.append(ParkingSpaceModel(space.id(), i % 5 - 1, space.name(), i % 2 == 0, kinds[i % 3]));
    }
    return edits;
}

// The wire form of one save, as the reservation client builds it.
struct Patch {
    QUrl url;
    QByteArray body;
};

std::vector<Patch> wireForm(const QString& baseUrl, const QList<ParkingSpaceModel>& edits) {
    std::vector<Patch> patches;
    for (const ParkingSpaceModel& space : edits) {
        nlohmann::ordered_json body;
        body["floor"] = static_cast<std::int64_t>(space.floor());
        body["parkingSpaceName"] = space.name().toStdString();
        body["parkingSpaceType"] = ParkingSpaceKind::saveCode(space.type());
        body["isOccupied"] = space.isOccupied();
        patches.push_back({QUrl(baseUrl + QStringLiteral("/ParkingSpace?id=") + space.id()), RequestBody::write(body)});
    }
    return patches;
}

// The plain client: each PATCH sent when the previous reply has arrived, on one manager.
RunFigures runPlain(QNetworkAccessManager& manager, const std::vector<Patch>& patches, const QByteArray& bearer) {
    RunFigures figures;
    size_t next = 0;
    bool failed = false;
    bool done = false;
    QEventLoop loop;
    std::function<void()> sendNext = [&] {
        if (next == patches.size()) {
            done = true;
            loop.quit();
            return;
        }
        QNetworkRequest request(patches[next].url);
        request.setRawHeader("Content-Type", HttpClient::jsonContentType());
        request.setRawHeader("Authorization", bearer);
        QNetworkReply* reply = manager.sendCustomRequest(request, "PATCH", patches[next].body);
        ++next;
        QObject::connect(reply, &QNetworkReply::finished, reply, [&, reply] {
            reply->deleteLater();
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 201) {
                std::fprintf(stderr, "plain client: status %d (%s)\n",
                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             qPrintable(reply->errorString()));
                failed = true;
                done = true;
                loop.quit();
                return;
            }
            reply->readAll();
            sendNext();
        });
    };
    StallWatch watch;
    QElapsedTimer timer;
    const double cpuAtStart = threadCpuMs();
    timer.start();
    sendNext();
    runLoop(loop, [&] { return done; });
    figures.wallMs = double(timer.nsecsElapsed()) / 1e6;
    figures.cpuMs = threadCpuMs() - cpuAtStart;
    figures.stallMs = std::max(0.0, watch.longestGapMs() - 1.0);
    figures.stallCpuMs = watch.longestGapCpuMs();
    figures.ok = done && !failed;
    return figures;
}

// The screen's path: the edits queued in the state, then "Salvar Alterações".
RunFigures runState(GerenciamentoDeReservaState& state, const QList<ParkingSpaceModel>& edits) {
    RunFigures figures;
    for (const ParkingSpaceModel& edit : edits) {
        state.editarVaga(edit);
    }
    QString message;
    QEventLoop loop;
    const QMetaObject::Connection connection =
        QObject::connect(&state, &GerenciamentoDeReservaState::messageRequested, &state, [&](const QString& text) {
            message = text;
            loop.quit();
        });
    StallWatch watch;
    QElapsedTimer timer;
    const double cpuAtStart = threadCpuMs();
    timer.start();
    state.salvarAlteracoes();
    runLoop(loop, [&] { return !message.isEmpty(); });
    figures.wallMs = double(timer.nsecsElapsed()) / 1e6;
    figures.cpuMs = threadCpuMs() - cpuAtStart;
    figures.stallMs = std::max(0.0, watch.longestGapMs() - 1.0);
    figures.stallCpuMs = watch.longestGapCpuMs();
    QObject::disconnect(connection);
    figures.ok = message == QStringLiteral("Alterações salvas com sucesso!") && state.vagasEditadas().isEmpty();
    if (!figures.ok) {
        std::fprintf(stderr, "state: %s\n", qPrintable(message));
    }
    return figures;
}

void print(const char* name, int run, const RunFigures& f, int edits) {
    std::printf("  %-13s run %d: %8.1f ms (%.3f ms per save), processor %7.1f ms, longest stall %6.2f ms "
                "(processor %.2f ms)%s\n",
                name, run, f.wallMs, f.wallMs / edits, f.cpuMs, f.stallMs, f.stallCpuMs, f.ok ? "" : "  FAILED");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    int editCount = 1000;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--runs")) {
            runs = std::max(1, args.at(i + 1).toInt());
        } else if (args.at(i) == QLatin1String("--edits")) {
            editCount = std::max(1, args.at(i + 1).toInt());
        }
    }

    ApiServer server;
    if (server.baseUrl().isEmpty()) {
        std::fprintf(stderr, "tuvira-api did not start\n");
        return 1;
    }
    qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
    locator().registerLazySingleton<StorageService>(
        [] { return std::make_unique<StorageService>(std::make_unique<KeychainStore>()); });
    StorageService& storage = locator().get<StorageService>();
    {
        AuthRepository auth(storage, server.baseUrl() + QLatin1Char('/'));
        const auto signedIn = runTask(auth.login(email, password));
        if (signedIn.failed) {
            std::fprintf(stderr, "sign-in failed (is a Secret Service running?): %s\n", qPrintable(signedIn.error));
            return 1;
        }
    }
    const auto token = runTask(storage.getToken());
    if (token.failed || !token.value || !*token.value) {
        std::fprintf(stderr, "no token stored\n");
        return 1;
    }
    const QByteArray bearer = HttpClient::bearer(**token.value);
    double tokenReadMs = 0;
    {
        // What one round trip to the Secret Service costs here: the save reads the token once
        // per request, overlapped with the request before it.
        constexpr int reads = 200;
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        QCoro::waitFor([](StorageService& store, int count) -> QCoro::Task<void> {
            for (int i = 0; i < count; ++i) {
                co_await store.getToken();
            }
        }(storage, reads));
        tokenReadMs = double(timer.nsecsElapsed()) / 1e6 / reads;
        std::printf("one token read from the Secret Service: %.3f ms (processor %.3f ms), %d reads one after the "
                    "other\n",
                    tokenReadMs, (threadCpuMs() - cpu) / reads, reads);
    }

    GerenciamentoDeReservaState state;
    testsupport::spinUntil([&] { return !state.isLoading(); });
    state.selecionarEstabelecimento(0);
    testsupport::spinUntil([&] { return !state.isLoading() && state.vagas()->rowCount() > 0; });
    if (state.vagas()->rowCount() == 0) {
        std::fprintf(stderr, "the first location did not load\n");
        return 1;
    }
    const QList<ParkingSpaceModel> edits = makeEdits(state.vagas()->mostradas(), editCount);
    const std::vector<Patch> patches = wireForm(server.baseUrl(), edits);
    QNetworkAccessManager plainManager;

    std::printf("save: %d edits of %lld spaces, tuvira-api at %s (database in %s), %d runs each\n", editCount,
                static_cast<long long>(state.vagas()->rowCount()), qPrintable(server.baseUrl()),
                qPrintable(server.databaseDir()), runs);
    std::fflush(stdout);
    // One warm-up each: connections, the token store's session, the server's caches.
    runPlain(plainManager, std::vector<Patch>(patches.begin(), patches.begin() + std::min<size_t>(20, patches.size())),
             bearer);
    runState(state, edits.mid(0, 20));

    std::vector<double> plainMs, stateMs, stateStall, stateStallCpu;
    bool allOk = true;
    for (int run = 1; run <= runs; ++run) {
        const RunFigures plain = runPlain(plainManager, patches, bearer);
        print("plain client", run, plain, editCount);
        const RunFigures saved = runState(state, edits);
        print("state", run, saved, editCount);
        allOk = allOk && plain.ok && saved.ok;
        plainMs.push_back(plain.wallMs);
        stateMs.push_back(saved.wallMs);
        stateStall.push_back(saved.stallMs);
        stateStallCpu.push_back(saved.stallCpuMs);
    }
    const double ratio = median(stateMs) / median(plainMs);
    std::printf("median: plain client %.1f ms, state %.1f ms, ratio %.2fx\n", median(plainMs),
                median(stateMs), ratio);
    // The token store runs its jobs one at a time, so the reads cannot overlap one another:
    // however well each overlaps a request, the save takes at least the reads' time.
    std::printf("the token reads alone (one per save, one at a time): %.1f ms, %.2fx the plain client's "
                "median; no save that reads the token for each request can go below that here\n",
                tokenReadMs * editCount, tokenReadMs * editCount / median(plainMs));
    std::printf("longest event-loop stall during the state's saves: %.2f ms wall-clock, %.2f ms processor "
                "[goal: none over 16 ms]\n",
                *std::max_element(stateStall.begin(), stateStall.end()),
                *std::max_element(stateStallCpu.begin(), stateStallCpu.end()));
    return allOk ? 0 : 1;
}
