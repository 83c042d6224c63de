// Peak memory of one sign-in against each hostile reply, from the scripted server on loopback
// (it streams the body, so what grows is the client's side). The goal: a reply that is not
// read to its end costs less than the cap on what is read (HttpClient::maxReplyBytes) plus
// 32 MB for what the network stack has received ahead of the client; a reply under the cap
// costs in addition what the JSON reader needs for it.

#include "net/HttpClient.h"
#include "repositories/AuthRepository.h"
#include "services/SecureStore.h"
#include "services/StorageService.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Nothing is stored: none of these sign-ins succeeds, and the bench needs no Secret Service.
class NoStore : public SecureStore {
public:
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

long statusKb(const char* field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(qstrlen(field))).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Lets VmHWM start again from the current resident size.
void resetPeak() {
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("5");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    StorageService storage(std::make_unique<NoStore>());
    ScriptedServer server;
    AuthRepository repository(storage, server.baseUrl() + QLatin1Char('/'));

    struct Case {
        const char* name;
        ScriptedResponse response;
    };
    ScriptedResponse coded = ScriptedResponse::streamed(200, QByteArray(1024, '\0'), 200 * 1000 * 1000, false);
    coded.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
    const Case cases[] = {
        {"200 MB announced", ScriptedResponse::streamed(200, "[", 200 * 1000 * 1000, true)},
        {"50 MB of [ without length", ScriptedResponse::streamed(200, "[", 50 * 1000 * 1000, false)},
        {"200 MB of [ without length", ScriptedResponse::streamed(200, "[", 200 * 1000 * 1000, false)},
        {"200 MB gzip-coded", coded},
        {"cap - 1 KB of [ (read, then refused by the reader)",
         ScriptedResponse::streamed(200, "[", HttpClient::maxReplyBytes - 1024, false)},
    };

    const double capMb = HttpClient::maxReplyBytes / 1e6;
    std::printf("cap on a reply: %.1f MB; goal for a reply not read to its end: the peak grows by under "
                "cap + 32 MB = %.1f MB\n",
                capMb, capMb + 32);
    for (const Case& c : cases) {
        server.setDefault(c.response);
        testsupport::spinUntil([] { return HttpClient::pendingCount() == 0; }, 1000);
        resetPeak();
        const long before = statusKb("VmHWM:");
        const auto result = runTask(repository.login(QStringLiteral("a"), QStringLiteral("b")), 120000);
        const long peak = statusKb("VmHWM:");
        std::printf("%-52s peak +%7.1f MB  %s\n", c.name, (peak - before) / 1024.0,
                    qPrintable(result.failed ? result.error : QStringLiteral("(accepted)")));
    }
    server.setDefault(ScriptedResponse::json(200, "{}"));
    return 0;
}
