// The reservation screen's state through a seeded random run of what a working day brings:
// edits, bulk edits, saves (also pressed during a pass), stops, discards, reads again,
// switching locations, resolving conflicts, undo and redo, against a loopback API with a state of its
// own that delays answers, refuses, answers 500, drops the connection after reading a
// request (having applied it or not), and whose spaces another administrator changes behind
// the screen's back.
//
// At each quiet point (nothing on its way) the screen must tell the truth, before and after
// it reads the location again:
// - a space with no pending edit shows what the API holds (before the read, unless another
//   administrator changed it since the screen last read);
// - an edit the administrator made and did not drop is pending, or the API holds it (an undo
//   or a redo means the value it gives back);
// - the API never received an older edit of a space after a newer one.
// At the end, against a healthy API, every conflict kept and saved: nothing is pending and
// the API holds every last edit.
//
// Each edit sets the floor to a number that only grows, so a floor tells which edit a value
// came from; the other administrator changes only occupancy and kind, so conflicts happen on
// those. TUVIRA_SOAK_SEEDS and TUVIRA_SOAK_OPERATIONS make the run longer
// (scripts/soak.sh); a failing seed prints its sequence of operations.
#include "app/Locator.h"
#include "app/SetupLocator.h"
#include "models/EdicaoEmLote.h"
#include "models/HistoricoDeAlteracoes.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/EnvioDeAlteracoes.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "services/StorageService.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <map>
#include <set>
#include <memory>
#include <random>

namespace {

const QStringList tipos{QStringLiteral("Electric"), QStringLiteral("Combustion"), QStringLiteral("Pcd")};

struct Espaco {
    QString local;
    ParkingSpaceModel valor;
};

// The API: two locations, its spaces, and what it does to the next request.
class ApiViva {
public:
    explicit ApiViva(std::mt19937& acaso) : m_acaso(acaso) {
        for (int i = 0; i < 40; ++i) {
            const QString id = QStringLiteral("s%1").arg(i);
            m_espacos.emplace(id, Espaco{i < 24 ? QStringLiteral("loc-1") : QStringLiteral("loc-2"),
                                         ParkingSpaceModel(id, 0, QStringLiteral("Vaga %1").arg(i), i % 3 == 0,
                                                           tipos.at(i % 3))});
        }
    }

    bool tempestade = true;  // faults on
    QStringList violacoes;   // an older edit after a newer one
    std::map<QString, qint64> andarRecebido;

    const ParkingSpaceModel& valor(const QString& id) const { return m_espacos.at(id).valor; }
    const std::map<QString, Espaco>& espacos() const { return m_espacos; }

    // Spaces another administrator changed since the screen was last made to read.
    std::set<QString> mexidasPorOutro;

    // Another administrator changes the occupancy or the kind of a space.
    QString mudarPorOutro(const QString& id) {
        mexidasPorOutro.insert(id);
        ParkingSpaceModel& v = m_espacos.at(id).valor;
        if (sorteio(2) == 0) {
            v = ParkingSpaceModel(id, v.floor(), v.name(), !v.isOccupied(), v.type());
        } else {
            v = ParkingSpaceModel(id, v.floor(), v.name(), v.isOccupied(), tipos.at((tipos.indexOf(v.type()) + 1) % 3));
        }
        return QStringLiteral("outro muda %1 para %2/%3").arg(id, v.isOccupied() ? QStringLiteral("ocupada") : QStringLiteral("livre"), v.type());
    }

    ScriptedResponse responder(const RecordedRequest& pedido) {
        const int falha = tempestade ? sorteio(12) : 99;
        if (pedido.target == "/Location/list") {
            if (falha == 0) {
                return ScriptedResponse::json(500, R"({"error":"indisponível"})");
            }
            ScriptedResponse resposta = ScriptedResponse::json(200, locais());
            resposta.hold = falha == 1 || falha == 2;
            return resposta;
        }
        const QString id = QString::fromUtf8(pedido.target.mid(pedido.target.indexOf("id=") + 3));
        if (falha == 2 || falha == 8) {
            return ScriptedResponse::json(400, R"({"error":"Vaga bloqueada"})");
        }
        if (falha == 3) {
            return ScriptedResponse::json(500, "{}");
        }
        if (falha == 4) {
            return ScriptedResponse::closeConnection();  // dropped before it was applied
        }
        const QJsonObject corpo = QJsonDocument::fromJson(pedido.body).object();
        const qint64 andar = corpo.value(QStringLiteral("floor")).toInteger();
        if (andar < andarRecebido[id]) {
            violacoes.append(QStringLiteral("%1: andar %2 depois de %3").arg(id).arg(andar).arg(andarRecebido[id]));
        }
        andarRecebido[id] = andar;
        m_espacos.at(id).valor = ParkingSpaceModel(id, andar, corpo.value(QStringLiteral("parkingSpaceName")).toString(),
                                                   corpo.value(QStringLiteral("isOccupied")).toBool(),
                                                   tipos.at(corpo.value(QStringLiteral("parkingSpaceType")).toInt()));
        if (falha == 5) {
            return ScriptedResponse::closeConnection();  // applied, then dropped
        }
        ScriptedResponse resposta = ScriptedResponse::json(201, "");
        resposta.hold = falha == 6 || falha == 7;
        return resposta;
    }

private:
    int sorteio(int n) { return static_cast<int>(m_acaso() % static_cast<unsigned>(n)); }

    QByteArray locais() const {
        QByteArray json = "[";
        for (const QString& local : {QStringLiteral("loc-1"), QStringLiteral("loc-2")}) {
            if (json.size() > 1) {
                json += ',';
            }
            json += R"({"id":")" + local.toUtf8() + R"(","name":")" + local.toUtf8() +
                    R"(","address":"Rua A","reservationGraceInMinutes":15,"cancellationFeeRate":2,)"
                    R"("reservationFeeRate":1,"hourlyParkingRate":8,"parkingSpaces":[)";
            bool primeiro = true;
            for (const auto& [id, espaco] : m_espacos) {
                if (espaco.local != local) {
                    continue;
                }
                const ParkingSpaceModel& v = espaco.valor;
                json += (primeiro ? "" : ",") + testsupport::espacoJson(id, v);
                primeiro = false;
            }
            json += "]}";
        }
        return json + "]";
    }

    std::mt19937& m_acaso;
    std::map<QString, Espaco> m_espacos;
};

bool mesmoValor(const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
    return a.floor() == b.floor() && a.name() == b.name() && a.isOccupied() == b.isOccupied() && a.type() == b.type();
}

QString descrever(const ParkingSpaceModel& v) {
    return QStringLiteral("%1/%2/%3/%4").arg(v.id(), QString::number(v.floor()),
                                             v.isOccupied() ? QStringLiteral("ocupada") : QStringLiteral("livre"), v.type());
}

int numeroDoAmbiente(const char* nome, int padrao) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(nome, &ok);
    return ok && n > 0 ? n : padrao;
}

}  // namespace

class TstOperacaoViva : public QObject {
    Q_OBJECT
    ScriptedServer server;

private Q_SLOTS:
    void initTestCase() {
        qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
        setupLocator();
        QVERIFY(!runTask(locator().get<StorageService>().saveToken(QStringLiteral("tok"))).failed);
    }

    void cleanupTestCase() { locator().reset(); }

    void aWorkingDayKeepsTheScreenTrue_data() {
        QTest::addColumn<unsigned>("semente");
        const int sementes = numeroDoAmbiente("TUVIRA_SOAK_SEEDS", 3);
        for (int i = 0; i < sementes; ++i) {
            const unsigned semente = 20261217u + static_cast<unsigned>(i) * 7919u;
            QTest::addRow("seed %u", semente) << semente;
        }
    }

    void aWorkingDayKeepsTheScreenTrue() {
        QFETCH(unsigned, semente);
        const int operacoes = numeroDoAmbiente("TUVIRA_SOAK_OPERATIONS", 300);
        std::mt19937 acaso(semente);
        auto sorteio = [&](int n) { return static_cast<int>(acaso() % static_cast<unsigned>(n)); };
        ApiViva api(acaso);
        server.setResponder([&api](const RecordedRequest& pedido) { return api.responder(pedido); });
        auto state = std::make_unique<GerenciamentoDeReservaState>();
        QStringList registro;
        // The administrator's edits not dropped, by space: the floor of the last one.
        std::map<QString, qint64> intencoes;
        qint64 andar = 0;

        const auto falhar = [&](const QString& o_que) {
            const QString texto = QStringLiteral("seed %1: %2\n  %3").arg(semente).arg(o_que, registro.join(QStringLiteral("\n  ")));
            QFAIL(qPrintable(texto));
        };
        VagasModel* vagas = state->vagas();
        const auto quieto = [&] {
            return !state->salvando() && !state->lendo() && !state->isLoading() && server.heldCount() == 0;
        };
        // Waits, answering what is held, until nothing is on its way; a failed load is tried again.
        // Up to 15 s: quiet, it ends at once, and a loaded machine (the suite runs two tests at a
        // time, some under the address sanitizer) must not fail the run for being slow.
        const auto sossegar = [&] {
            for (const QDeadlineTimer prazo(15000); !quieto() && !prazo.hasExpired();) {
                server.releaseHeld();
                if (state->isLoading() && !state->falhaDaCarga().isNull()) {
                    state->tentarNovamente();
                }
                QTest::qWait(5);
            }
            return quieto();
        };
        // A space with no pending edit shows what the API holds; one that another administrator
        // changed since the screen last read may still show the value before.
        const auto conferirMostradas = [&](const QString& quando, bool lido) {
            for (int linha = 0; linha < vagas->rowCount(); ++linha) {
                const ParkingSpaceModel& mostrada = vagas->mostrada(linha);
                const ParkingSpaceModel& naApi = api.valor(mostrada.id());
                if (!vagas->pendentes().pendente(mostrada.id()) && !mesmoValor(mostrada, naApi) &&
                    (lido || !api.mexidasPorOutro.count(mostrada.id()))) {
                    return falhar(QStringLiteral("%1: %2 mostrada, %3 na API").arg(quando, descrever(mostrada), descrever(naApi)));
                }
            }
        };
        const auto verificar = [&](const QString& quando) {
            api.tempestade = false;
            if (!sossegar()) {
                return falhar(quando + QStringLiteral(": nunca sossegou"));
            }
            conferirMostradas(quando + QStringLiteral(", antes de ler"), false);
            if (QTest::currentTestFailed()) {
                return;
            }
            api.mexidasPorOutro.clear();
            if (state->estabelecimentoSelecionado() < 0) {
                state->selecionarEstabelecimento(0);
            } else {
                state->atualizar();
            }
            if (!sossegar()) {
                return falhar(quando + QStringLiteral(": a leitura nunca terminou"));
            }
            conferirMostradas(quando, true);
            if (QTest::currentTestFailed()) {
                return;
            }
            for (auto intencao = intencoes.begin(); intencao != intencoes.end();) {
                if (vagas->pendentes().pendente(intencao->first)) {
                    ++intencao;
                } else if (api.valor(intencao->first).floor() == intencao->second) {
                    intencao = intencoes.erase(intencao);
                } else {
                    return falhar(QStringLiteral("%1: a edição de %2 (andar %3) se perdeu; na API %4")
                                      .arg(quando, intencao->first)
                                      .arg(intencao->second)
                                      .arg(descrever(api.valor(intencao->first))));
                }
            }
            if (!api.violacoes.isEmpty()) {
                return falhar(quando + QStringLiteral(": ") + api.violacoes.join(QStringLiteral("; ")));
            }
            api.tempestade = true;
        };

        state->selecionarEstabelecimento(0);
        for (int passo = 0; passo < operacoes; ++passo) {
            QString feito;
            const int linhas = vagas->rowCount();
            switch (sorteio(16)) {
            case 0:
            case 1:
            case 2: {
                if (linhas == 0) {
                    continue;
                }
                const ParkingSpaceModel& v = vagas->mostrada(sorteio(linhas));
                const ParkingSpaceModel editada(v.id(), ++andar, v.name(), sorteio(2) == 1, tipos.at(sorteio(3)));
                intencoes[v.id()] = andar;
                state->editarVaga(editada);
                feito = QStringLiteral("editar ") + descrever(editada);
                break;
            }
            case 3: {
                QStringList ids;
                for (int i = sorteio(6); i > 0 && linhas > 0; --i) {
                    ids.append(vagas->mostrada(sorteio(linhas)).id());
                }
                EdicaoEmLote edicao;
                edicao.andar = ++andar;
                if (sorteio(2) == 0) {
                    edicao.ocupada = sorteio(2) == 1;
                } else {
                    edicao.tipo = tipos.at(sorteio(3));
                }
                for (const QString& id : std::as_const(ids)) {
                    intencoes[id] = andar;
                }
                state->editarEmLote(ids, edicao);
                feito = QStringLiteral("editar em lote %1 com andar %2").arg(ids.join(u',')).arg(andar);
                break;
            }
            case 4:
            case 5:
                state->salvarAlteracoes();
                feito = QStringLiteral("salvar");
                break;
            case 6:
                if (sorteio(3) == 0) {
                    state->envio()->parar();
                    feito = QStringLiteral("parar");
                } else {
                    server.releaseFirstHeld();
                    feito = QStringLiteral("responder um");
                }
                break;
            case 7: {
                if (linhas == 0) {
                    continue;
                }
                const QString id = vagas->mostrada(sorteio(linhas)).id();
                if (sorteio(4) == 0 && !state->salvando()) {
                    intencoes.clear();
                    state->descartarAlteracoes();
                    feito = QStringLiteral("descartar tudo");
                } else {
                    if (vagas->pendentes().pendente(id)) {
                        intencoes.erase(id);
                    }
                    state->descartarAlteracao(id);
                    feito = QStringLiteral("descartar ") + id;
                }
                break;
            }
            case 8:
                state->atualizar();
                feito = QStringLiteral("atualizar");
                break;
            case 9:
                state->selecionarEstabelecimento(sorteio(2));
                feito = QStringLiteral("escolher local %1").arg(state->estabelecimentoSelecionado());
                break;
            case 10:
            case 11: {
                const auto& espacos = api.espacos();
                auto it = espacos.begin();
                std::advance(it, sorteio(static_cast<int>(espacos.size())));
                feito = api.mudarPorOutro(it->first);
                break;
            }
            case 12: {
                QStringList emConflito;
                for (const QString& id : vagas->pendentes().ids()) {
                    if (vagas->pendentes().conflito(id)) {
                        emConflito.append(id);
                    }
                }
                if (emConflito.isEmpty()) {
                    continue;
                }
                if (sorteio(2) == 0) {
                    state->manterMinhaAlteracao(emConflito);
                    feito = QStringLiteral("manter ") + emConflito.join(u',');
                } else {
                    for (const QString& id : std::as_const(emConflito)) {
                        intencoes.erase(id);
                    }
                    state->usarValorDaApi(emConflito);
                    feito = QStringLiteral("usar a API em ") + emConflito.join(u',');
                }
                break;
            }
            case 13:
            case 14: {
                // Undo or redo: the spaces it changes are meant to hold what it gives back.
                const auto mostradasPendentes = [&] {
                    std::map<QString, qint64> pendentes;
                    for (const QString& id : vagas->pendentes().ids()) {
                        pendentes[id] = vagas->pendentes().ultima(id)->floor();
                    }
                    return pendentes;
                };
                const std::map<QString, qint64> antes = mostradasPendentes();
                const bool desfazer = sorteio(3) != 0;
                HistoricoDeAlteracoes* historico = state->historico();
                feito = desfazer ? historico->textoDesfazer() : historico->textoRefazer();
                desfazer ? historico->desfazer() : historico->refazer();
                const std::map<QString, qint64> depois = mostradasPendentes();
                for (const auto& [id, andarAntes] : antes) {
                    if (!depois.count(id)) {
                        intencoes.erase(id);
                    }
                }
                for (const auto& [id, andarDepois] : depois) {
                    const auto era = antes.find(id);
                    if (era == antes.end() || era->second != andarDepois) {
                        intencoes[id] = andarDepois;
                    }
                }
                break;
            }
            default:
                if (state->isLoading() && !state->falhaDaCarga().isNull()) {
                    state->tentarNovamente();
                    feito = QStringLiteral("tentar novamente");
                } else {
                    continue;
                }
                break;
            }
            registro.append(QStringLiteral("%1: %2").arg(passo).arg(feito));
            QTest::qWait(sorteio(12));
            if (quieto()) {
                conferirMostradas(QStringLiteral("passo %1, quieto").arg(passo), false);
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
            if (passo % 40 == 39) {
                verificar(QStringLiteral("passo %1").arg(passo));
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
        }

        // The end of the day: a healthy API, every conflict kept, saved until nothing is left.
        api.tempestade = false;
        for (int volta = 0; volta < 6 && !vagas->pendentes().isEmpty(); ++volta) {
            if (!sossegar()) {
                return falhar(QStringLiteral("o fim nunca sossegou"));
            }
            QStringList emConflito;
            for (const QString& id : vagas->pendentes().ids()) {
                if (vagas->pendentes().conflito(id)) {
                    emConflito.append(id);
                }
            }
            state->manterMinhaAlteracao(emConflito);
            state->salvarAlteracoes();
            registro.append(QStringLiteral("fim: manter %1 e salvar").arg(emConflito.join(u',')));
        }
        if (!sossegar()) {
            return falhar(QStringLiteral("o último envio nunca terminou"));
        }
        if (!vagas->pendentes().isEmpty()) {
            return falhar(QStringLiteral("%1 alterações ainda pendentes no fim").arg(vagas->pendentes().size()));
        }
        verificar(QStringLiteral("fim"));
        if (QTest::currentTestFailed()) {
            return;
        }
        if (!intencoes.empty()) {
            return falhar(QStringLiteral("%1 edições sem destino no fim").arg(intencoes.size()));
        }
        state.reset();
        server.setResponder({});
        server.releaseHeld();
    }
};

QTEST_MAIN(TstOperacaoViva)
#include "tst_operacao_viva.moc"
