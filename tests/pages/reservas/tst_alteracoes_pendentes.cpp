// The pending edits of the reservation screen: saves that overlap, the marks of pending
// spaces across a reload, discarding, and editing many spaces at once.
#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "services/StorageService.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QByteArray space(const char* id, const char* name, const char* type, bool occupied, int floor) {
    return QByteArray(R"({"id":")") + id + R"(","floor":)" + QByteArray::number(floor) + R"(,"name":")" + name +
           R"(","isOccupied":)" + (occupied ? "true" : "false") + R"(,"type":")" + type + "\"}";
}

// One location of six spaces on two floors.
QByteArray locations() {
    return QByteArray(R"([{"id":"loc-1","name":"Centro","address":"Rua A, 1","reservationGraceInMinutes":15,)"
                      R"("cancellationFeeRate":2,"reservationFeeRate":1,"hourlyParkingRate":8,"parkingSpaces":[)") +
           space("s1", "Vaga 1", "Electric", false, 1) + ',' + space("s2", "Vaga 2", "Combustion", true, 1) + ',' +
           space("s3", "Vaga 3", "Pcd", false, 1) + ',' + space("s4", "Vaga 4", "Moto", false, 2) + ',' +
           space("s5", "Vaga 5", "Electric", true, 2) + ',' + space("s6", "Vaga 6", "Combustion", false, 2) + "]}]";
}

ParkingSpaceModel edited(const QString& id, qint64 floor = 7) {
    return ParkingSpaceModel(id, floor, QStringLiteral("Editada ") + id, true, QStringLiteral("Pcd"));
}

QStringList ids(const QList<ParkingSpaceModel>& list) {
    QStringList result;
    for (const ParkingSpaceModel& v : list) {
        result.append(v.id());
    }
    return result;
}

struct Janela {
    std::unique_ptr<AppRoot> root;
    std::shared_ptr<QStringList> mensagens = std::make_shared<QStringList>();

    Janela() {
        root = std::make_unique<AppRoot>([] { return new GerenciamentoDeReserva; });
        root->resize(1120, 760);
        root->show();
        auto lista = mensagens;
        QObject::connect(root->messageBar(), &MessageBar::shown, root.get(),
                         [lista](const QString& text) { lista->append(text); });
        QTRY_VERIFY_WITH_TIMEOUT(!state()->isLoading(), 10000);
        escolher();
    }

    GerenciamentoDeReserva* tela() const { return qobject_cast<GerenciamentoDeReserva*>(root->stack()->widget(0)); }
    GerenciamentoDeReservaState* state() const { return tela()->state(); }
    void escolher() const {
        state()->selecionarEstabelecimento(0);
        QTRY_VERIFY_WITH_TIMEOUT(!state()->isLoading(), 10000);
    }
    void salvar() const { QTest::mouseClick(tela()->salvarAlteracoes(), Qt::LeftButton); }
};

const QString sucesso = QStringLiteral("Alterações salvas com sucesso!");

}  // namespace

class TstAlteracoesPendentes : public QObject {
    Q_OBJECT
    ScriptedServer server;
    qsizetype requestsBefore = 0;

    QList<QByteArray> newTargets() const {
        QList<QByteArray> targets;
        for (const RecordedRequest& r : server.requests().mid(requestsBefore)) {
            targets.append(r.target);
        }
        return targets;
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
        MessageBar::durationMs = 5;
        setupLocator();
    }

    void init() {
        server.setDefault(ScriptedResponse::json(200, locations()));
        QVERIFY(!runTask(locator().get<StorageService>().saveToken(QStringLiteral("tok"))).failed);
    }

    void cleanupTestCase() { locator().reset(); }

    // Two presses of "Salvar Alterações": the second save ends first and removes what it
    // sent; the first one, still sending the same entries, ends in success too.
    void twoSavesOfTheSameEditsBothSucceed() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, "").held());
        for (int i = 0; i < 3; ++i) {
            server.enqueue(ScriptedResponse::json(201, ""));
        }
        DiagnosticsCapture capture;
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        janela.salvar();
        QTRY_COMPARE(*janela.mensagens, QStringList{sucesso});
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
        server.releaseHeld();
        QTRY_COMPARE(*janela.mensagens, (QStringList{sucesso, sucesso}));
        QVERIFY(capture.lines.isEmpty());
        QCOMPARE(newTargets().size(), 4);
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
    }

    // An edit confirmed after one save has ended and while the other still runs: the running
    // save stops with the list-changed failure and the new edit stays pending, to be sent by
    // the next save.
    void anEditBetweenTheEndsOfTwoSavesIsKept() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, "").held());
        server.enqueue(ScriptedResponse::json(201, ""));
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        janela.salvar();
        QTRY_COMPARE(*janela.mensagens, QStringList{sucesso});
        QVERIFY(janela.state()->vagasEditadas().isEmpty());

        janela.state()->editarVaga(edited(QStringLiteral("s3"), 9));
        DiagnosticsCapture capture;
        server.releaseHeld();
        const QString falha =
            QStringLiteral("Erro ao salvar alterações: ") + GerenciamentoDeReservaState::listaAlteradaDuranteEnvio();
        QTRY_COMPARE(*janela.mensagens, (QStringList{sucesso, falha}));
        QCOMPARE(capture.lines, QStringList{falha});
        QCOMPARE(ids(janela.state()->vagasEditadas()), QStringList{QStringLiteral("s3")});

        server.enqueue(ScriptedResponse::json(201, ""));
        janela.salvar();
        QTRY_COMPARE(janela.mensagens->size(), 3);
        QCOMPARE(janela.mensagens->last(), sucesso);
        const QList<RecordedRequest> sent = server.requests().mid(requestsBefore);
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.last().target, QByteArray("/ParkingSpace?id=s3"));
        QCOMPARE(sent.last().body,
                 QByteArray(R"({"floor":9,"parkingSpaceName":"Editada s3","parkingSpaceType":2,"isOccupied":true})"));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
    }

    // One save, an edit while its first request runs: it stops at its next check, nothing is
    // removed; the next save sends every edit and empties the list.
    void anEditDuringASingleSaveStopsItAndKeepsAll() {
        Janela janela;
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, "").held());
        janela.salvar();
        QTRY_COMPARE(server.heldCount(), 1);
        janela.state()->editarVaga(edited(QStringLiteral("s4")));
        server.releaseHeld();
        QTRY_COMPARE(janela.mensagens->size(), 1);
        QVERIFY(janela.mensagens->first().endsWith(GerenciamentoDeReservaState::listaAlteradaDuranteEnvio()));
        QCOMPARE(newTargets(), QList<QByteArray>{"/ParkingSpace?id=s1"});
        QCOMPARE(ids(janela.state()->vagasEditadas()),
                 (QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s4")}));

        for (int i = 0; i < 3; ++i) {
            server.enqueue(ScriptedResponse::json(201, ""));
        }
        janela.salvar();
        QTRY_COMPARE(janela.mensagens->size(), 2);
        QCOMPARE(janela.mensagens->last(), sucesso);
        QCOMPARE(newTargets().mid(1), (QList<QByteArray>{"/ParkingSpace?id=s1", "/ParkingSpace?id=s2",
                                                          "/ParkingSpace?id=s4"}));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
    }
};

QTEST_MAIN(TstAlteracoesPendentes)
#include "tst_alteracoes_pendentes.moc"
