// What the journal of pending edits costs, beside its goals:
//   - one edit written to the journal, with 1,000 edits already pending: at most 2 ms at the
//     99th percentile;
//   - a bulk edit of 10,000 spaces on a location of 100,000 through the model, with its
//     journal written: at most 150 ms;
//   - the reservation screen opened (made, shown, locations loaded) by an administrator with
//     an empty journal: at most 5 ms more than by one who has none (not signed in).
// The journal goes to a folder on the disk of the user's data folder: writing to a file
// system in memory would hide the syncs to the disk that the journal waits for.
#include "app/AllocatorTuning.h"
#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/Settings.h"
#include "models/AlteracoesPendentes.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "repositories/AuthRepository.h"
#include "services/AuthService.h"
#include "services/DiarioDeAlteracoes.h"
#include "services/SecureStore.h"
#include "services/StorageService.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// The value of nearest rank, with no interpolation: the rank p * (n - 1) is rounded to a whole
// index. Of 1,000 values, p = 0.99 gives 989.01 + 0.5, cut to index 989, the 990th smallest. At
// least one value is needed, since size() - 1 wraps round on an empty vector. Sorting works on the
// by-value copy, so the caller's list keeps its order.
double percentil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size() - 1) + 0.5))];
}

// With an even count this is the upper of the two middle values: index 500 of 1,000.
double mediana(std::vector<double> v) {
    return percentil(std::move(v), 0.5);
}

// The same i gives the same id, name, occupation and type, so two records of one i differ in andar
// alone, which is how an edit is made here. vaga(42, 1) is "vaga-000042", "Vaga 42", occupied
// because 42 divides by 3.
ParkingSpaceModel vaga(int i, qint64 andar) {
    return ParkingSpaceModel(QStringLiteral("vaga-%1").arg(i, 6, 10, QLatin1Char('0')), andar,
                             QStringLiteral("Vaga %1").arg(i), i % 3 == 0, QStringLiteral("Electric"));
}

// Handed to guardar as its lookup from a space to a location; one location is enough for these
// runs.
QString localDe(const QString&) {
    return QStringLiteral("loc-1");
}

// Holds one value and ignores the key, so a write under one key is read back under another.
// Nothing here waits, so these coroutines finish within the call and no keychain or disk access
// enters the timings.
class MemoryStore : public SecureStore {
public:
    QCoro::Task<void> write(QString, QString value) override {
        m_token = value;
        // Makes the function a coroutine; without it the body would end with no Task returned.
        co_return;
    }
    QCoro::Task<std::optional<QString>> read(QString) override { co_return m_token; }
    QCoro::Task<void> remove(QString) override {
        m_token.reset();
        co_return;
    }

private:
    std::optional<QString> m_token;
};

// Fills the journal with 1,000 edits in one untimed write, then times 1,000 single edits, each
// with a write of its own.
void umaEdicao(const QString& pasta) {
    DiarioDeAlteracoes diario(pasta, QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("bench@tuvira.test"));
    diario.abrir();
    AlteracoesPendentes pendentes;
    pendentes.acompanharMudancas(true);
    for (int i = 0; i < 1000; ++i) {
        const ParkingSpaceModel base = vaga(i, 1);
        pendentes.adicionar(vaga(i, 2), &base);
    }
    // Written before the timing starts, so the first timed write doesn't carry these 1,000 edits.
    diario.guardar(pendentes, pendentes.tomarMudancas(), localDe);
    std::vector<double> tempos;
    for (int i = 0; i < 1000; ++i) {
        // i stays below 1,000, so i % 2000 is i itself and the timed edits fall on the spaces
        // edited above. The base is built before the clock starts.
        const ParkingSpaceModel base = vaga(i % 2000, 1);
        QElapsedTimer relogio;
        relogio.start();
        // The new andar, 3 to 1,002, differs from the base's 1 and from the pending 2, so the edit
        // is a real change each time.
        pendentes.adicionar(vaga(i % 2000, 3 + i), &base);
        diario.guardar(pendentes, pendentes.tomarMudancas(), localDe);
        tempos.push_back(ms(relogio.nsecsElapsed()));
    }
    std::printf("one edit written to the journal (1,000 edits, 1,000 already pending): median %.2f ms, "
                "99th percentile %.2f ms, slowest %.2f ms [goal: at most 2 ms at the 99th percentile]\n",
                mediana(tempos), percentil(tempos, 0.99), *std::max_element(tempos.begin(), tempos.end()));
}

// Seven rounds on one model and one journal; each edits 10,000 spaces, writes them, then discards
// them outside the timing.
void edicaoEmLote(const QString& pasta) {
    QList<ParkingSpaceModel> vagas;
    for (int i = 0; i < 100000; ++i) {
        vagas.append(vaga(i, 1));
    }
    VagasModel modelo;
    modelo.carregar(vagas);
    // Turned on after the 100,000 spaces are loaded, so that tracking covers the edits and not the
    // load.
    modelo.acompanharMudancas(true);
    DiarioDeAlteracoes diario(pasta, QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("lote@tuvira.test"));
    diario.abrir();
    std::vector<double> doModelo;
    std::vector<double> doDiario;
    std::vector<double> total;
    for (int rodada = 0; rodada < 7; ++rodada) {
        QList<ParkingSpaceModel> editadas;
        for (int i = 0; i < 10000; ++i) {
            // Every tenth space, shifted by the round: round 0 takes 0, 10, ... 99990 and round 6
            // takes 6, 16, ... 99996. No space comes up in two rounds, and an andar of 5 to 11
            // never equals the loaded 1.
            editadas.append(vaga(i * 10 + rodada, 5 + rodada));
        }
        QElapsedTimer relogio;
        relogio.start();
        modelo.editar(editadas);
        // One clock runs through both parts: this reading is the model's share, and the rest up to
        // fim is the journal's.
        const qint64 editado = relogio.nsecsElapsed();
        diario.guardar(modelo.pendentes(), modelo.tomarMudancas(), localDe);
        const qint64 fim = relogio.nsecsElapsed();
        doModelo.push_back(ms(editado));
        doDiario.push_back(ms(fim - editado));
        total.push_back(ms(fim));
        // The discard is written as well, so the next round's write doesn't have to carry it.
        modelo.descartar();
        diario.guardar(modelo.pendentes(), modelo.tomarMudancas(), localDe);
        diario.arrumar();  // the administrator's pause, as the screen's timer does it
    }
    // The three medians are taken separately, so the two parts need not add up to the total.
    std::printf("bulk edit of 10,000 of 100,000 spaces with its journal (median of 7): %.1f ms (the model %.1f ms, "
                "the journal %.1f ms), slowest %.1f ms [goal: at most 150 ms]\n",
                mediana(total), mediana(doModelo), mediana(doDiario), *std::max_element(total.begin(), total.end()));
}

// Made, shown and its locations loaded: the reservation screen as a sign-in opens it.
double abrirTela(ScriptedServer& server, bool comDiario) {
    // Registers the services anew for each opening, so no sign-in carries over from the one
    // before. The factories run on first use, when the services they ask for are already
    // registered.
    locator().reset();
    locator().registerLazySingleton<StorageService>(
        [] { return std::make_unique<StorageService>(std::make_unique<MemoryStore>()); });
    locator().registerLazySingleton<AuthRepository>(
        [] { return std::make_unique<AuthRepository>(locator().get<StorageService>(), Settings::authBaseUrl()); });
    locator().registerLazySingleton<AuthService>(
        [] { return std::make_unique<AuthService>(locator().get<AuthRepository>()); });
    // Both ways leave a token, but only login names an account, which the journal belongs to.
    if (comDiario) {
        runTask(locator().get<AuthService>().login(QStringLiteral("bench@tuvira.test"), QStringLiteral("senha")));
    } else {
        runTask(locator().get<StorageService>().saveToken(QStringLiteral("bench")));
    }
    AppRoot raiz([] { return new QWidget; });
    raiz.resize(1120, 760);
    raiz.show();
    QApplication::processEvents();
    // Counted after the sign-in, so that its request is left out of the check below.
    const qsizetype antes = server.requests().size();
    QElapsedTimer relogio;
    relogio.start();
    auto* tela = new GerenciamentoDeReserva;
    raiz.stack()->push(tela);
    auto* estado = tela->findChild<GerenciamentoDeReservaState*>();
    // Runs the event loop until the locations are in; the time includes the round trip to the
    // scripted server.
    testsupport::spinUntil([&] { return !estado->isLoading(); });
    const double tempo = ms(relogio.nsecsElapsed());
    // Opening should send exactly one request. Otherwise the time covers other work, which is
    // reported though the time is still returned.
    if (server.requests().size() != antes + 1) {
        std::fprintf(stderr, "unexpected requests\n");
    }
    return tempo;
}

}  // namespace

int main(int argc, char* argv[]) {
    tuneAllocator();
    QApplication app(argc, argv);
    // These names are part of AppDataLocation, so the screen's journal goes to a folder of this
    // benchmark's own.
    QApplication::setOrganizationName(QStringLiteral("Tuvira"));
    QApplication::setApplicationName(QStringLiteral("bench-edit-journal"));
    const QString dados = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // QTemporaryDir doesn't create missing parent folders.
    QDir().mkpath(dados);
    QTemporaryDir pasta(QDir(dados).filePath(QStringLiteral("bench-edit-journal-XXXXXX")));
    std::printf("journals in %s\n", qPrintable(pasta.path()));
    umaEdicao(QDir(pasta.path()).filePath(QStringLiteral("uma")));
    edicaoEmLote(QDir(pasta.path()).filePath(QStringLiteral("lote")));

    ScriptedServer server;
    server.setResponder([](const RecordedRequest& pedido) {
        if (pedido.target == "/Login") {
            return ScriptedResponse::json(200, R"({"email":"bench@tuvira.test","token":"bench"})");
        }
        // One location without spaces, so that opening the screen is measured and not the decoding
        // of a large reply.
        return ScriptedResponse::json(
            200, R"([{"id":"loc-1","name":"Centro","address":"Rua A","reservationGraceInMinutes":15,)"
                 R"("cancellationFeeRate":2,"reservationFeeRate":1,"hourlyParkingRate":8,"parkingSpaces":[]}])");
    });
    qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
    MessageBar::durationMs = 1;
    // The administrator's journal exists and holds nothing: made by an edit, then discarded.
    {
        // The same address and e-mail as the sign-in in abrirTela, since the journal's file name
        // is made from both.
        DiarioDeAlteracoes diario(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), server.baseUrl(),
                                  QStringLiteral("bench@tuvira.test"));
        diario.abrir();
        AlteracoesPendentes pendentes;
        pendentes.acompanharMudancas(true);
        pendentes.adicionar(vaga(1, 2));
        diario.guardar(pendentes, pendentes.tomarMudancas(), localDe);
        pendentes.descartar();
        diario.guardar(pendentes, pendentes.tomarMudancas(), localDe);
    }
    // Rounds 0 and 2 sign in and round 1 doesn't, so both ways are warmed up.
    for (int i = 0; i < 3; ++i) {  // styles, fonts and the first connection
        abrirTela(server, i % 2 == 0);
    }
    std::vector<double> sem;
    std::vector<double> com;
    for (int i = 0; i < 21; ++i) {
        sem.push_back(abrirTela(server, false));
        com.push_back(abrirTela(server, true));
    }
    std::printf("reservation screen opened to its locations (median of 21, alternating): %.2f ms without a "
                "journal, %.2f ms with an empty one: %+.2f ms [goal: at most 5 ms more]\n",
                mediana(sem), mediana(com), mediana(com) - mediana(sem));
    // Drops the last opening's services while the application and the server still exist.
    locator().reset();
    // This journal lies outside the temporary folder, which removes only its own contents.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .remove(DiarioDeAlteracoes::nomeDoArquivo(server.baseUrl(), QStringLiteral("bench@tuvira.test")));
    // The goals are only printed; missing one doesn't change the exit code.
    return 0;
}
