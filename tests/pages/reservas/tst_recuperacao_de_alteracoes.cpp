// The pending edits of the reservation screen kept across runs: signed in through the login
// screen against a scripted API with a state of its own, a window that goes away without
// being closed stands for a program that was killed, and the next window is the next run.
#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "models/EdicaoEmLote.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "pages/login/Login.h"
#include "services/DiarioDeAlteracoes.h"
#include "widgets/AppBarPersonalizado.h"
#include "widgets/MenuLateral.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolButton>
#include <QTest>

#include <csignal>
#include <map>
#include <memory>
#include <sys/resource.h>

namespace {

// Opens real windows, edits spaces, ends the run in different ways and signs in again, to check
// which unsaved edits are offered back, to whom, and what saving them sends. Each Execucao is a
// new window signed in by keyboard and mouse, and the journal on disk is what links one run to the
// next. A single Api and ScriptedServer serve the whole class, so a space changed by one test
// stays changed for the next, and tests read current values from the Api. Each test uses e-mails
// of its own, which keeps their journals apart.
const QStringList tipos{QStringLiteral("Electric"), QStringLiteral("Combustion"), QStringLiteral("Pcd")};

// The API: two locations of ten spaces each; a PATCH is applied.
class Api {
public:
    // Ids s0 to s9 go to loc-1 and s10 to s19 to loc-2, all free and on floor 1. The kind follows
    // i % 3, so s1 is Combustion, s2 Pcd and s3 Electric.
    Api() {
        for (int i = 0; i < 20; ++i) {
            const QString id = QStringLiteral("s%1").arg(i);
            m_locais[id] = i < 10 ? QStringLiteral("loc-1") : QStringLiteral("loc-2");
            m_valores.insert_or_assign(id, ParkingSpaceModel(id, 1, QStringLiteral("Vaga %1").arg(i, 2, 10, QLatin1Char('0')),
                                                             false, tipos.at(i % 3)));
        }
    }

    // The reference points into the map, so a later mudar of the same id changes what it shows. A
    // test that needs the earlier value takes a copy first. An unknown id throws.
    const ParkingSpaceModel& valor(const QString& id) const { return m_valores.at(id); }
    // Another administrator's change.
    void mudar(const ParkingSpaceModel& v) { m_valores.insert_or_assign(v.id(), v); }
    // Grows for as long as the class runs, so a test clears it before the save it wants to
    // measure.
    QStringList salvas;  // the ids of the PATCHes, in order

    // Any target other than the login and the list is taken as the PATCH of a space. The change is
    // in the map before the answer goes out, so the next list already shows it.
    ScriptedResponse responder(const RecordedRequest& pedido) {
        const QJsonObject corpo = QJsonDocument::fromJson(pedido.body).object();
        if (pedido.target == "/Login") {
            const QByteArray email = corpo.value(QStringLiteral("email")).toString().toUtf8();
            // Any password is accepted, and the token is built from the e-mail as typed, so
            // different administrators get different tokens.
            return ScriptedResponse::json(200, R"({"email":")" + email + R"(","token":"tok-)" + email + "\"}");
        }
        if (pedido.target == "/Location/list") {
            return ScriptedResponse::json(200, locais());
        }
        // Takes everything after "id=", which must therefore be the last parameter: a target
        // ending in "id=s12" gives s12.
        const QString id = QString::fromUtf8(pedido.target.mid(pedido.target.indexOf("id=") + 3));
        salvas.append(id);
        // The body replaces the whole space, so a PATCH carrying an old occupancy would undo
        // another administrator's change. The kind arrives as a position in tipos: 0 is Electric,
        // 1 Combustion and 2 Pcd.
        mudar(ParkingSpaceModel(id, corpo.value(QStringLiteral("floor")).toInteger(),
                                corpo.value(QStringLiteral("parkingSpaceName")).toString(),
                                corpo.value(QStringLiteral("isOccupied")).toBool(),
                                tipos.at(corpo.value(QStringLiteral("parkingSpaceType")).toInt())));
        return ScriptedResponse::json(201, "");
    }

private:
    QByteArray locais() const {
        QByteArray json = "[";
        for (const QString& local : {QStringLiteral("loc-1"), QStringLiteral("loc-2")}) {
            // Only the opening bracket is in the text before the first location, so a size above 1
            // means that a comma is due.
            json += (json.size() > 1 ? "," : "") + QByteArray(R"({"id":")") + local.toUtf8() + R"(","name":")" +
                    (local == QLatin1String("loc-1") ? "Centro" : "Norte") +
                    R"(","address":"Rua A","reservationGraceInMinutes":15,"cancellationFeeRate":2,)"
                    R"("reservationFeeRate":1,"hourlyParkingRate":8,"parkingSpaces":[)";
            bool primeiro = true;
            // The map runs in text order (s0, s1, s10 to s19, s2 and so on). Filtered by location,
            // that still gives s0 to s9 and s10 to s19 in sequence.
            for (const auto& [id, v] : m_valores) {
                if (m_locais.at(id) != local) {
                    continue;
                }
                json += (primeiro ? "" : ",") + testsupport::espacoJson(id, v);
                primeiro = false;
            }
            json += "]}";
        }
        return json + "]";
    }

    // Filled only by the constructor, so a change of value never moves a space to another
    // location. Every id in m_valores needs an entry here, or building the list throws.
    std::map<QString, QString> m_locais;
    std::map<QString, ParkingSpaceModel> m_valores;
};

// Changes the floor and nothing else, as virada changes only the occupancy. Combined, they spell
// out the expected result of a merge, as in comAndar(virada(s2), 8).
ParkingSpaceModel comAndar(const ParkingSpaceModel& v, qint64 andar) {
    return ParkingSpaceModel(v.id(), andar, v.name(), v.isOccupied(), v.type());
}

ParkingSpaceModel virada(const ParkingSpaceModel& v) {
    return ParkingSpaceModel(v.id(), v.floor(), v.name(), !v.isOccupied(), v.type());
}

// Gives text such as "s1/7/livre/Combustion", so a failed comparison prints both values. The name
// is left out, so these comparisons do not cover it.
QString descrever(const ParkingSpaceModel& v) {
    return QStringLiteral("%1/%2/%3/%4").arg(v.id(), QString::number(v.floor()),
                                             v.isOccupied() ? QStringLiteral("ocupada") : QStringLiteral("livre"), v.type());
}

// One run of the program: a window opened on the login screen, signed in as `email`.
struct Execucao {
    std::unique_ptr<AppRoot> root = std::make_unique<AppRoot>([] { return new Login; });
    // Shared with the lambda connected below. Members are destroyed in reverse order, so this one
    // goes before root, and the lambda's own copy keeps the list alive for a message shown while
    // the window is torn down.
    std::shared_ptr<QStringList> mensagens = std::make_shared<QStringList>();

    // Returns right after the click on the login button, with the sign-in still on its way, so
    // callers first wait for pronta() or pergunta(). Messages are connected before the sign-in so
    // that none is missed.
    explicit Execucao(const QString& email) {
        root->resize(1120, 760);
        root->show();
        auto lista = mensagens;
        QObject::connect(root->messageBar(), &MessageBar::shown, root.get(),
                         [lista](const QString& text) { lista->append(text); });
        auto* login = root->stack()->top();
        QTest::keyClicks(login->findChild<QLineEdit*>(QStringLiteral("emailInput")), email);
        QTest::keyClicks(login->findChild<QLineEdit*>(QStringLiteral("passwordInput")), QStringLiteral("segredo"));
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    }

    // The reservation screen once its locations are loaded.
    GerenciamentoDeReserva* tela() const { return qobject_cast<GerenciamentoDeReserva*>(root->stack()->top()); }
    GerenciamentoDeReservaState* state() const { return tela()->findChild<GerenciamentoDeReservaState*>(); }
    bool pronta() const { return tela() && !state()->isLoading(); }
    QMessageBox* pergunta() const { return root->findChild<QMessageBox*>(QStringLiteral("perguntaDeRecuperacao")); }

    // Home selects the first location and each Down moves one further: 0 ends on Centro, and 1
    // passes through Centro to end on Norte.
    void escolher(int indice) const {
        QComboBox* lista = tela()->findChild<QComboBox*>(QStringLiteral("estabelecimentoCombo"));
        lista->setFocus();
        QTest::keyClick(lista, Qt::Key_Home);
        for (int i = 0; i < indice; ++i) {
            QTest::keyClick(lista, Qt::Key_Down);
        }
    }
    // Tests wait for this to reach 0 or more after choosing a location. Only then do papel and
    // mostrada have a row to read.
    int linha(const QString& id) const { return state()->vagas()->linhaDe(id); }
    QVariant papel(const QString& id, int papel) const {
        return state()->vagas()->data(state()->vagas()->index(linha(id)), papel);
    }
    QString mostrada(const QString& id) const { return descrever(state()->vagas()->mostrada(linha(id))); }
};

// The box must already be there, so callers wait for it first. The button is found by its object
// name, not by its label.
void responder(QMessageBox* pergunta, const char* botao) {
    QTest::mouseClick(pergunta->findChild<QPushButton*>(QLatin1String(botao)), Qt::LeftButton);
}

}  // namespace

class TstRecuperacaoDeAlteracoes : public QObject {
    Q_OBJECT
    ScriptedServer server;
    Api api;

    // Signed in, locations loaded, and no question asked.
    static void semPergunta(const Execucao& e) {
        // The wait for the loaded screen comes first, since a missing question proves nothing
        // while the sign-in is still under way. The 50 ms after it give a late question time to
        // appear.
        QTRY_VERIFY(e.pronta());
        QTest::qWait(50);
        QVERIFY(!e.pergunta());
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
        // Kept below the 50 ms that the last test waits before it concludes that no second message
        // came.
        MessageBar::durationMs = 20;
        setupLocator();
        server.setResponder([this](const RecordedRequest& pedido) { return api.responder(pedido); });
    }

    void cleanupTestCase() { locator().reset(); }

    // Edits of a run that ended without a word are offered at the next sign-in; recovered,
    // they meet what the API holds now (merged, or in conflict) and are saved.
    void recuperaAsAlteracoesDeUmaExecucaoInterrompida() {
        // Copies, because the Api's own values change below and these must keep what the first run
        // started from.
        const ParkingSpaceModel s1 = api.valor(QStringLiteral("s1"));
        const ParkingSpaceModel s2 = api.valor(QStringLiteral("s2"));
        const ParkingSpaceModel s3 = api.valor(QStringLiteral("s3"));
        QDateTime antes = QDateTime::currentDateTime();
        // The question shows its time to the minute. An edit made at 10:15:42 reads back as
        // 10:15:00, which would fall before an unrounded start of 10:15:40.
        antes.setTime(QTime(antes.time().hour(), antes.time().minute()));
        {
            Execucao primeira(QStringLiteral("Ana@Tuvira.test"));
            semPergunta(primeira);
            primeira.escolher(0);
            QTRY_VERIFY(primeira.linha(QStringLiteral("s3")) >= 0);
            primeira.state()->editarVaga(comAndar(s1, 7));
            primeira.state()->editarVaga(comAndar(s2, 8));
            EdicaoEmLote lote;
            lote.andar = 9;
            primeira.state()->editarEmLote({QStringLiteral("s3"), QStringLiteral("s4")}, lote);
            // Two single edits and one bulk edit of two spaces make four.
            QCOMPARE(primeira.state()->quantidadePendente(), 4);
        }  // gone without "Sair" or closing
        const QDateTime depois = QDateTime::currentDateTime();
        // Meanwhile another administrator turns s2 over (another field: merged) and moves s3
        // (the same field: conflict).
        api.mudar(virada(s2));
        // The edit took s3 from floor 1 to 9 and the API now says 4, so neither value can be
        // chosen without asking.
        api.mudar(comAndar(s3, 4));
        api.salvas.clear();

        Execucao segunda(QStringLiteral("ana@tuvira.test"));
        QTRY_VERIFY(segunda.pergunta());
        // Checked without a retry: by the time the question is up, the locations must already be
        // loaded.
        QVERIFY(segunda.pronta());
        const QRegularExpression texto(QStringLiteral("^Há 4 alterações não salvas de (\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d)\\. Recuperar\\?$"));
        const QRegularExpressionMatch achado = texto.match(segunda.pergunta()->text());
        QVERIFY2(achado.hasMatch(), qPrintable(segunda.pergunta()->text()));
        const QDateTime quando = QDateTime::fromString(achado.captured(1), QStringLiteral("dd/MM/yyyy HH:mm"));
        QVERIFY(quando >= antes && quando <= depois);
        // Nothing pending until answered.
        QCOMPARE(segunda.state()->quantidadePendente(), 0);
        responder(segunda.pergunta(), "recuperarButton");
        QTRY_VERIFY(!segunda.pergunta());

        // Pending again, on their location, shown at once since none was chosen.
        QTRY_COMPARE(segunda.tela()->findChild<QComboBox*>(QStringLiteral("estabelecimentoCombo"))->currentText(),
                     QStringLiteral("Centro"));
        QTRY_VERIFY(segunda.pronta() && segunda.linha(QStringLiteral("s1")) >= 0);
        QCOMPARE(segunda.state()->quantidadePendente(), 4);
        QCOMPARE(segunda.mostrada(QStringLiteral("s1")), descrever(comAndar(s1, 7)));
        // The edit held floor 8 and a free space, and the API an occupied one on the old floor.
        // Each side changed one field, so the merge is floor 8 and occupied.
        QCOMPARE(segunda.mostrada(QStringLiteral("s2")), descrever(comAndar(virada(s2), 8)));
        QCOMPARE(segunda.papel(QStringLiteral("s2"), VagasModel::PendenteRole).toBool(), true);
        QCOMPARE(segunda.papel(QStringLiteral("s3"), VagasModel::ConflitoRole).toString(),
                 VagasModel::textoDoConflito(comAndar(s3, 4)));
        QCOMPARE(segunda.mostrada(QStringLiteral("s4")), descrever(comAndar(api.valor(QStringLiteral("s4")), 9)));

        // Saved from the screen: everything but the conflict reaches the API.
        QTest::mouseClick(segunda.tela()->findChild<QPushButton*>(QStringLiteral("salvarAlteracoesButton")), Qt::LeftButton);
        // With no message yet the index is -1, for which value() gives an empty string, so polling
        // can start before the first message arrives.
        QTRY_COMPARE(segunda.mensagens->value(segunda.mensagens->size() - 1),
                     QStringLiteral("1 vaga em conflito não foi enviada"));
        QCOMPARE(api.salvas, (QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s4")}));
        // Since a PATCH carries the whole space, this also shows that the merged occupancy was
        // sent and not the one from before the edit.
        QCOMPARE(descrever(api.valor(QStringLiteral("s2"))), descrever(comAndar(virada(s2), 8)));
        QCOMPARE(segunda.state()->quantidadePendente(), 1);
        // Ends the second run before the third begins, so two windows never share the journal.
        segunda.root.reset();

        // What is left is the conflict, offered again with its mark.
        Execucao terceira(QStringLiteral("ana@tuvira.test"));
        QTRY_VERIFY(terceira.pergunta());
        QVERIFY(terceira.pergunta()->text().startsWith(QStringLiteral("Há 1 alteração não salva de ")));
        responder(terceira.pergunta(), "recuperarButton");
        QTRY_VERIFY(terceira.pronta() && terceira.linha(QStringLiteral("s3")) >= 0);
        QCOMPARE(terceira.papel(QStringLiteral("s3"), VagasModel::ConflitoRole).toString(),
                 VagasModel::textoDoConflito(comAndar(s3, 4)));
        QVERIFY(terceira.mensagens->isEmpty());
        // "Descartar alterações" drops it from the journal too.
        terceira.state()->descartarAlteracoes();
        terceira.root.reset();
        // The temporary lives until the end of the statement, so this run is over when the call
        // returns.
        semPergunta(Execucao(QStringLiteral("ana@tuvira.test")));
    }

    // Another administrator on the same machine is not asked, and does not get the edits;
    // the first one is, and "Descartar" drops them.
    void outroAdministradorNaoEPerguntado() {
        {
            Execucao bia(QStringLiteral("bia@tuvira.test"));
            semPergunta(bia);
            // s12 belongs to loc-2, the second entry of the list.
            bia.escolher(1);
            QTRY_VERIFY(bia.linha(QStringLiteral("s12")) >= 0);
            bia.state()->editarVaga(comAndar(api.valor(QStringLiteral("s12")), 5));
        }
        {
            Execucao caio(QStringLiteral("caio@tuvira.test"));
            semPergunta(caio);
            QCOMPARE(caio.state()->quantidadePendente(), 0);
        }
        {
            Execucao bia(QStringLiteral("bia@tuvira.test"));
            QTRY_VERIFY(bia.pergunta());
            QVERIFY(bia.pergunta()->text().startsWith(QStringLiteral("Há 1 alteração não salva de ")));
            responder(bia.pergunta(), "descartarGuardadasButton");
            QTRY_VERIFY(!bia.pergunta());
            QCOMPARE(bia.state()->quantidadePendente(), 0);
            // Unlike recovering, discarding chooses no location, so the list stays without a
            // selection.
            QCOMPARE(bia.tela()->findChild<QComboBox*>(QStringLiteral("estabelecimentoCombo"))->currentIndex(), -1);
        }
        semPergunta(Execucao(QStringLiteral("bia@tuvira.test")));
    }

    void sairOuFecharMesmoAssimEsquece_data() {
        QTest::addColumn<bool>("sair");
        QTest::newRow("Sair mesmo assim") << true;
        QTest::newRow("Fechar mesmo assim") << false;
    }

    // Leaving with edits not saved, confirmed, is the administrator's decision to drop them.
    void sairOuFecharMesmoAssimEsquece() {
        QFETCH(bool, sair);
        // One e-mail for each row, so that edits left behind by one way out cannot show up in the
        // other.
        const QString email = sair ? QStringLiteral("davi@tuvira.test") : QStringLiteral("eva@tuvira.test");
        {
            Execucao e(email);
            semPergunta(e);
            e.escolher(0);
            QTRY_VERIFY(e.linha(QStringLiteral("s5")) >= 0);
            e.state()->editarVaga(comAndar(api.valor(QStringLiteral("s5")), 3));
            if (sair) {
                QTest::mouseClick(e.tela()->appBar()->menuButton(), Qt::LeftButton);
                QTest::mouseClick(e.tela()->menu()->findChild<QPushButton*>(QStringLiteral("menuEntry2")), Qt::LeftButton);
                QMessageBox* pergunta = nullptr;
                // The assignment is part of the condition and runs again at each try, so the
                // pointer holds the box once the check passes.
                QTRY_VERIFY((pergunta = e.root->findChild<QMessageBox*>(QStringLiteral("perguntaDeSaida"))));
                responder(pergunta, "sairMesmoAssimButton");
                QTRY_COMPARE(QString::fromLatin1(e.root->stack()->top()->metaObject()->className()), QStringLiteral("Login"));
            } else {
                // Connected before close(), because the question has to be answered while that
                // call is still running. It returns true only if the window accepted to close.
                connect(e.root.get(), &AppRoot::perguntaDeFechamento, this,
                        [](QWidget* pergunta) { responder(qobject_cast<QMessageBox*>(pergunta), "fecharMesmoAssimButton"); });
                QVERIFY(e.root->close());
            }
        }
        semPergunta(Execucao(email));
    }

    // A journal that cannot be read does not keep the administrator out: it is said, moved
    // aside, and a new one keeps the edits from then on.
    void diarioIlegivelNaoImpedeOAcesso() {
        const QString email = QStringLiteral("fabio@tuvira.test");
        const QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(QDir().mkpath(pasta));
        // Built with the program's own naming function from the same address and e-mail, so the
        // sign-in below finds this file as its journal.
        const QString caminho = QDir(pasta).filePath(DiarioDeAlteracoes::nomeDoArquivo(server.baseUrl(), email));
        {
            QFile arquivo(caminho);
            QVERIFY(arquivo.open(QIODevice::WriteOnly));
            // The line is 26 bytes in UTF-8, so the file has 2,600, well over the 100 bytes of an
            // SQLite header. It is refused for its content and not for being short. The scope
            // closes it before the program opens it.
            arquivo.write(QByteArray("não é um banco de dados\n").repeated(100));
        }
        {
            Execucao e(email);
            semPergunta(e);
            QTRY_COMPARE(e.mensagens->size(), 1);
            // Only the start is compared, because the name of the file moved aside ends in a part
            // that varies.
            QVERIFY2(e.mensagens->first().startsWith(QStringLiteral(
                         "Não foi possível ler as alterações guardadas: o arquivo não é um banco de dados SQLite; "
                         "o arquivo foi guardado como ") + caminho + QStringLiteral(".ilegivel-")),
                     qPrintable(e.mensagens->first()));
            e.escolher(0);
            QTRY_VERIFY(e.linha(QStringLiteral("s6")) >= 0);
            e.state()->editarVaga(comAndar(api.valor(QStringLiteral("s6")), 2));
            // Still one message, so the edit caused no further complaint. That it was really kept
            // is shown by the next run, which offers it.
            QCOMPARE(e.mensagens->size(), 1);
        }
        QCOMPARE(QDir(pasta).entryList({QStringLiteral("*.ilegivel-*")}, QDir::Files).size(), 1);
        Execucao depois(email);
        QTRY_VERIFY(depois.pergunta());
        QVERIFY(depois.pergunta()->text().startsWith(QStringLiteral("Há 1 alteração não salva de ")));
        responder(depois.pergunta(), "descartarGuardadasButton");
    }

    // A write that fails keeps the edits pending on screen and is said once. The room is cut
    // with this process's file size limit (RLIMIT_FSIZE), which holds for root too.
    void escritaQueFalhaEDitaUmaVez() {
        Execucao e(QStringLiteral("gil@tuvira.test"));
        semPergunta(e);
        e.escolher(0);
        QTRY_VERIFY(e.linha(QStringLiteral("s1")) >= 0);
        e.state()->editarVaga(comAndar(api.valor(QStringLiteral("s1")), 2));

        struct rlimit antes {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &antes), 0);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the program can report, so this must come before
        // the limit is lowered.
        const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limite = antes;
        // Only the soft limit drops, to 8,192 bytes. The hard limit stays, so the old value can be
        // restored without privileges.
        limite.rlim_cur = 8 * 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limite), 0);
        QList<ParkingSpaceModel> muitas;
        for (int i = 0; i < 400; ++i) {
            // Spreads 400 edits over s0 to s9, each with a new floor: s1 gets 11, 21 and so on up
            // to 401.
            muitas.append(comAndar(api.valor(QStringLiteral("s%1").arg(i % 10)), 10 + i));
        }
        e.state()->aplicarImportacao(muitas);
        // One more edit while the limit still holds, so a message repeated for each failure would
        // show up in the count below.
        e.state()->editarVaga(comAndar(api.valor(QStringLiteral("s2")), 3));
        // Restored before the checks, since a failed check leaves the function at once and would
        // keep the rest of the process under the limit.
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinal);

        // One edit before the limit, 400 imported and one after it. The count is of edits and not
        // of spaces, of which only ten are touched.
        QCOMPARE(e.state()->quantidadePendente(), 402);
        QVERIFY(e.papel(QStringLiteral("s2"), VagasModel::PendenteRole).toBool());
        QTRY_COMPARE(*e.mensagens, (QStringList{QStringLiteral(
                                       "As alterações não estão sendo guardadas: erro de leitura ou gravação no disco")}));
        QTest::qWait(50);
        QCOMPARE(e.mensagens->size(), 1);
        e.state()->descartarAlteracoes();
    }
};

QTEST_MAIN(TstRecuperacaoDeAlteracoes)
#include "tst_recuperacao_de_alteracoes.moc"
