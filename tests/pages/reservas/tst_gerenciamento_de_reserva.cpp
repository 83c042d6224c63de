/*
 * Runs the reservation screen in a real window against a scripted HTTP server and checks what the
 * user sees, what the screen's state holds and what goes over the wire. The helpers build the JSON
 * the server answers with, drive the drop-down list by keyboard and wrap a window together with
 * the messages its bar has shown. A test usually queues replies, acts through clicks or keys,
 * waits for the state to settle, then compares the requests recorded since a baseline it took
 * itself. Server, service locator and stored token are shared by the whole run, so the default
 * reply and the token are set again before each test. Replies must be queued before the action
 * that sends the request.
 */
#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "pages/gerencimentoDePremios/GerenciamentoDePremios.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "services/StorageService.h"
#include "widgets/AppBarPersonalizado.h"
#include "widgets/CircularProgress.h"
#include "widgets/EditarVagaDialog.h"
#include "widgets/ListaDeVagas.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/EnvioDeAlteracoes.h"
#include "widgets/GradeDeVagas.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>
#include <QTest>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// Builds one parking space as a JSON object by joining text, without escaping, so ids and names
// must not contain quotes or backslashes. For example, space("s2", "Vaga 2", "Combustion", true)
// gives {"id":"s2","floor":1,"name":"Vaga 2","isOccupied":true,"type":"Combustion"}.
QByteArray space(const char* id, const char* name, const char* type = "Electric", bool occupied = false,
                 int floor = 1) {
    return QByteArray(R"({"id":")") + id + R"(","floor":)" + QByteArray::number(floor) + R"(,"name":")" + name +
           R"(","isOccupied":)" + (occupied ? "true" : "false") + R"(,"type":")" + type + "\"}";
}

// Wraps ready-made space objects in a location whose address, rates and grace period are fixed.
// The spaces keep the order given, and an empty list gives "parkingSpaces":[].
QByteArray location(const char* id, const char* name, const QList<QByteArray>& spaces) {
    return QByteArray(R"({"id":")") + id + R"(","name":")" + name +
           R"(","address":"Rua A, 1","reservationGraceInMinutes":15,"cancellationFeeRate":2,)"
           R"("reservationFeeRate":1,"hourlyParkingRate":8,"parkingSpaces":[)" +
           spaces.join(',') + "]}";
}

// Two locations; each reply of the scripted API is this one unless a test queues another.
QByteArray locations() {
    // Both locations list their spaces out of display order, so a grid that merely kept the order
    // of the reply would fail the sorting checks. Tests rely on the sizes too: three spaces in
    // "Centro", eight in "Norte".
    return '[' +
           location("loc-1", "Centro",
                    {space("s10", "Vaga 10"), space("s2", "Vaga 2", "Combustion", true), space("s1", "Vaga 1", "Pcd")}) +
           ',' +
           location("loc-2", "Norte",
                    {space("n1", "Vaga 10"), space("n2", "Coberta"), space("n3", "B1"), space("n4", "Vaga 2"),
                     space("n5", "A2"), space("n6", "Aberta"), space("n7", "A01"), space("n8", "A1")}) +
           ']';
}

// Reduces spaces to their names in order, so that a failed comparison prints readable text and
// checks order and content at once.
QStringList names(const QList<ParkingSpaceModel>& list) {
    QStringList result;
    for (const ParkingSpaceModel& v : list) {
        result.append(v.name());
    }
    return result;
}

// What the grid shows, cell by cell.
QList<ParkingSpaceModel> mostradas(ListaDeVagas* grade) {
    // Reads the spaces back through the grid's own model rather than the screen's state, so it
    // also catches a grid that did not follow the state. Every cell must hold a space, because the
    // result of vagaEm is dereferenced unconditionally.
    QList<ParkingSpaceModel> result;
    GradeDeVagas* cells = grade->grade();
    for (int i = 0; i < cells->quantidade(); ++i) {
        result.append(*ListaDeVagas::vagaEm(cells->celula(i)));
    }
    return result;
}

// Makes the edited form of a space: occupied, type "Pcd" and a name derived from the id, such as
// "Editada s1". The values differ from the loaded ones, so an edit can be told from what the API
// sent.
ParkingSpaceModel edited(const QString& id, qint64 floor = 5) {
    return ParkingSpaceModel(id, floor, QStringLiteral("Editada ") + id, true, QStringLiteral("Pcd"));
}

// Valid only between initTestCase, which fills the locator, and cleanupTestCase, which resets it.
StorageService& storage() {
    return locator().get<StorageService>();
}

// A control of `tela` by its object name.
template <typename T>
T* controle(const QWidget* tela, const char* nome) {
    // Searches all descendants and gives null when no child has both this type and this name.
    // Callers here mostly use the result directly, so renaming a control in the screen breaks them
    // at that point.
    return tela->findChild<T*>(QString::fromLatin1(nome));
}

// Chooses item `index` of a drop-down list as the keyboard does: F4 opens the list, the
// arrows move to the item and Enter chooses it (also the item already shown).
void escolherNaLista(QComboBox* lista, int index) {
    // The QTRY_ checks in this helper return from the function they stand in when they fail, which
    // is why it must return void.
    QTest::keyClick(lista, Qt::Key_F4);
    QAbstractItemView* itens = lista->view();
    QTRY_VERIFY(itens->isVisible());
    // With nothing chosen yet the opened list may have no current item, and the loops below
    // compare rows; one Down gives them a valid row to start from.
    if (!itens->currentIndex().isValid()) {
        QTest::keyClick(itens, Qt::Key_Down);
    }
    // At most one of the two loops moves: from row 0 to index 1 this one presses Down once and the
    // next does nothing. The step counter, limited to the number of items, ends the loop even if
    // the current row refuses to move.
    for (int passos = lista->count(); passos > 0 && itens->currentIndex().row() < index; --passos) {
        QTest::keyClick(itens, Qt::Key_Down);
    }
    for (int passos = lista->count(); passos > 0 && itens->currentIndex().row() > index; --passos) {
        QTest::keyClick(itens, Qt::Key_Up);
    }
    QTest::keyClick(itens, Qt::Key_Return);
    // The window is active again once the list closes, as a window manager makes it.
    QTRY_VERIFY(!itens->isVisible());
    lista->window()->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), lista->window());
}

// A window whose first screen is `make()`, with the messages its bar shows.
struct Janela {
    // Owns the whole window, so a test that ends early through a failed check still destroys it
    // along with the screen inside.
    std::unique_ptr<AppRoot> root;
    // Collects the texts in the order shown. Tests compare this list instead of the bar itself,
    // whose messages last only 20 ms here.
    std::shared_ptr<QStringList> mensagens = std::make_shared<QStringList>();

    explicit Janela(const std::function<QWidget*()>& make = [] { return new GerenciamentoDeReserva; }) {
        // The screen is created and shown before the message connection exists, so the list holds
        // only what is shown after construction, once the event loop delivers replies.
        root = std::make_unique<AppRoot>(make);
        root->resize(1120, 760);
        root->show();
        // The lambda takes its own shared pointer. Members are destroyed in reverse order, so
        // `mensagens` goes before `root`; the copy keeps the list alive for a message shown while
        // the window is being torn down.
        auto lista = mensagens;
        QObject::connect(root->messageBar(), &MessageBar::shown, root.get(),
                         [lista](const QString& text) { lista->append(text); });
    }

    // Looks at the bottom of the navigation stack, so it still finds the screen when another one
    // lies on top. It gives null if the window was made with a different first screen, and
    // state(), esperarCarga() and escolher() must not be used then.
    GerenciamentoDeReserva* tela() const { return qobject_cast<GerenciamentoDeReserva*>(root->stack()->widget(0)); }
    GerenciamentoDeReservaState* state() const { return tela()->findChild<GerenciamentoDeReservaState*>(); }

    // Use this only for loads expected to succeed. After a failed load isLoading() stays true, so
    // the wait would run its full 10 seconds and fail; tests of failures wait for the message
    // instead.
    void esperarCarga() const { QTRY_VERIFY_WITH_TIMEOUT(!state()->isLoading(), 10000); }

    // The administrator picks item `index` of the drop-down list.
    void escolher(int index) const {
        escolherNaLista(controle<QComboBox>(tela(), "estabelecimentoCombo"), index);
        esperarCarga();
    }
};

}  // namespace

class TstGerenciamentoDeReserva : public QObject {
    Q_OBJECT
    ScriptedServer server;

    // Number of requests already recorded when the part under test begins. The server's record
    // spans the whole run, so each test that counts requests sets this first; with a baseline of
    // 3, newRequests() starts at the fourth request.
    qsizetype requestsBefore = 0;

    QList<RecordedRequest> newRequests() const { return server.requests().mid(requestsBefore); }

private Q_SLOTS:
    void initTestCase() {
        // The address is set before the services are created, so it is in place whenever they read
        // it.
        qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
        MessageBar::durationMs = 20;
        setupLocator();
    }

    void init() {
        // Qt Test calls this before each test function and each data row. The token is saved anew
        // because the "Sair" entry of the menu test leaves none behind, while the first-load test
        // expects "Bearer tok-res" in the request.
        server.setDefault(ScriptedResponse::json(200, locations()));
        QVERIFY(!runTask(storage().saveToken(QStringLiteral("tok-res"))).failed);
    }

    void cleanupTestCase() { locator().reset(); }

    void firstLoadFillsTheDropDownList() {
        // Taken before the window exists because creating the window starts the load that is
        // counted below. Other tests take it after esperarCarga() to leave that first request out.
        requestsBefore = server.requests().size();
        Janela janela;
        GerenciamentoDeReserva* tela = janela.tela();
        QCOMPARE(tela->appBar()->titulo(), QStringLiteral("Gerenciamento de reservas"));
        // Created: loading, nothing to choose yet.
        QVERIFY(janela.state()->isLoading());
        QVERIFY(controle<CircularProgress>(tela, "circularProgress")->isVisible());
        QVERIFY(!controle<QComboBox>(tela, "estabelecimentoCombo")->isEnabled());
        QVERIFY(!tela->findChild<ListaDeVagas*>());

        janela.esperarCarga();
        QComboBox* lista = controle<QComboBox>(tela, "estabelecimentoCombo");
        QVERIFY(lista->isEnabled());
        QCOMPARE(lista->count(), 2);
        QCOMPARE(lista->itemText(0), QStringLiteral("Centro"));
        QCOMPARE(lista->itemText(1), QStringLiteral("Norte"));
        QCOMPARE(lista->currentIndex(), -1);
        QCOMPARE(lista->currentText(), QString());
        // Loading must not preselect anything: the list is filled with two locations but index -1
        // means none is chosen, which is why the grid below is visible and empty.
        QCOMPARE(janela.state()->estabelecimentoSelecionado(), -1);
        QVERIFY(!controle<CircularProgress>(tela, "circularProgress")->isVisible());
        QVERIFY(tela->findChild<ListaDeVagas*>()->isVisible());
        QVERIFY(mostradas(tela->findChild<ListaDeVagas*>()).isEmpty());
        QVERIFY(controle<QPushButton>(tela, "salvarAlteracoesButton")->isVisible());
        QCOMPARE(controle<QPushButton>(tela, "salvarAlteracoesButton")->text(), QStringLiteral("Salvar Alterações"));
        QStringList legenda;
        for (QLabel* rotulo : controle<QWidget>(tela, "legenda")->findChildren<QLabel*>(QStringLiteral("legendaRotulo"))) {
            legenda.append(rotulo->text());
        }
        QCOMPARE(legenda, (QStringList{QStringLiteral("Elétrico"), QStringLiteral("Combustão"), QStringLiteral("Outros")}));

        const QList<RecordedRequest> sent = newRequests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().method, QByteArray("POST"));
        QCOMPARE(sent.first().target, QByteArray("/Location/list"));
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok-res"));
        QVERIFY(janela.mensagens->isEmpty());

        // The wheel over the closed list chooses nothing and loads nothing.
        QWheelEvent wheel(QPointF(20, 10), lista->mapToGlobal(QPointF(20, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the event before it returns, so the checks can follow without
        // waiting. A delta of -120 is one notch down, which by default moves a QComboBox to the
        // next item; here that would also start a load.
        QApplication::sendEvent(lista, &wheel);
        QCOMPARE(lista->currentIndex(), -1);
        QVERIFY(!janela.state()->isLoading());
        QCOMPARE(newRequests().size(), 1);
    }

    void choosingALocationShowsItsSpacesSorted() {
        Janela janela;
        janela.esperarCarga();
        requestsBefore = server.requests().size();
        janela.escolher(1);
        // Spaces go by the number in their name first, then by name, with numberless names last.
        // "A01", "A1" and "B1" all count as 1, "A2" and "Vaga 2" as 2, then "Vaga 10"; "Aberta"
        // and "Coberta" have no number and follow alphabetically.
        const QStringList sorted{QStringLiteral("A01"), QStringLiteral("A1"), QStringLiteral("B1"),
                                 QStringLiteral("A2"), QStringLiteral("Vaga 2"), QStringLiteral("Vaga 10"),
                                 QStringLiteral("Aberta"), QStringLiteral("Coberta")};
        // The state's model and the grid's cells are compared separately, so a failure shows
        // whether the sorting or the display is at fault.
        QCOMPARE(names(janela.state()->vagas()->mostradas()), sorted);
        QCOMPARE(names(mostradas(janela.tela()->findChild<ListaDeVagas*>())), sorted);
        QCOMPARE(controle<QComboBox>(janela.tela(), "estabelecimentoCombo")->currentText(), QStringLiteral("Norte"));
        QCOMPARE(newRequests().size(), 1);
        // The id list is empty even though one location was chosen. The reply therefore carries
        // both locations, and the screen has to pick the spaces of the chosen one out of it.
        QCOMPARE(newRequests().first().body, QByteArray(R"({"locationIds":[],"includeParkingSpaces":true})"));

        // The same location again loads it again; the first location shows its own spaces.
        janela.escolher(1);
        QCOMPARE(newRequests().size(), 2);
        janela.escolher(0);
        // Plain text order would put "Vaga 10" before "Vaga 2"; the numeric order keeps 2 ahead of
        // 10.
        QCOMPARE(names(mostradas(janela.tela()->findChild<ListaDeVagas*>())),
                 (QStringList{QStringLiteral("Vaga 1"), QStringLiteral("Vaga 2"), QStringLiteral("Vaga 10")}));
        QVERIFY(janela.mensagens->isEmpty());
    }

    // Tab goes as the eye reads the screen: from the top bar's menu button to the search and
    // filter row above the box, then down the box (the list of locations with "Atualizar" and
    // its interval beside it, the grid, "Salvar Alterações"), then the panel beside it, and
    // round to the menu button; Shift+Tab comes back the same way.
    void keyboardOrder() {
        Janela janela;
        janela.esperarCarga();
        janela.escolher(0);
        QWidget* menu = janela.tela()->appBar()->menuButton();
        menu->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), menu);
        // Presses the key on whatever widget has the focus at that moment and notes where the
        // focus lands. It stops early if the focus is lost, adding an empty name, so a broken
        // chain shows up as a short or odd list rather than a crash. Backtab is sent with Shift,
        // as a real keyboard does.
        const auto percorrer = [](Qt::Key tecla, int passos) {
            QStringList nomes;
            for (int i = 0; i < passos && QApplication::focusWidget(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), tecla,
                                tecla == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                nomes.append(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            }
            return nomes;
        };
        // Twelve controls plus the return to the menu button make 13 steps. A control added to the
        // tab chain changes this number, the list below and the count for the way back.
        const QStringList ida = percorrer(Qt::Key_Tab, 13);
        // "Limpar filtros", "Editar selecionadas" and "Descartar alterações" are off: nothing
        // to clear, select or discard.
        QCOMPARE(ida, (QStringList{QStringLiteral("buscaVagaInput"), QStringLiteral("filtroTipoCombo"),
                                   QStringLiteral("filtroStatusCombo"), QStringLiteral("filtroAndarCombo"),
                                   QStringLiteral("estabelecimentoCombo"), QStringLiteral("atualizarButton"),
                                   QStringLiteral("atualizarAutomaticamenteCombo"), QStringLiteral("listaDeVagas"),
                                   QStringLiteral("salvarAlteracoesButton"), QStringLiteral("exportarCsvButton"),
                                   QStringLiteral("exportarPlanilhaButton"), QStringLiteral("importarPlanilhaButton"),
                                   QStringLiteral("menuButton")}));
        // Back from the menu button: the same controls the other way round.
        QStringList esperada = QStringList{QStringLiteral("menuButton")} + ida.first(ida.size() - 1);
        // The forward list ends in "menuButton". Moving that name to the front and reversing gives
        // a list that starts with "importarPlanilhaButton", the last control before the wrap, and
        // ends in "menuButton" again.
        std::reverse(esperada.begin(), esperada.end());
        QCOMPARE(percorrer(Qt::Key_Backtab, 13), esperada);
    }

    // Ctrl+S saves, Ctrl+F goes to the search box and Esc there clears it; their controls
    // name them. None of them acts while a dialog is open over the screen.
    void shortcuts() {
        Janela janela;
        janela.esperarCarga();
        janela.escolher(0);
        auto* salvar = controle<QPushButton>(janela.tela(), "salvarAlteracoesButton");
        auto* busca = controle<QLineEdit>(janela.tela(), "buscaVagaInput");
        QCOMPARE(salvar->toolTip(), QStringLiteral("Salvar Alterações (Ctrl+S)"));
        QCOMPARE(salvar->accessibleDescription(), QStringLiteral("Atalho: Ctrl+S"));
        QCOMPARE(busca->toolTip(), QStringLiteral("Buscar vaga pelo nome (Ctrl+F; Esc limpa a busca)"));
        QCOMPARE(busca->accessibleDescription(), QStringLiteral("Atalho: Ctrl+F; Esc limpa a busca"));

        ListaDeVagas* grade = janela.tela()->findChild<ListaDeVagas*>();
        grade->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), grade);
        QTest::keyClick(grade, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), busca);
        QTest::keyClicks(busca, QStringLiteral("Vaga 1"));
        // The search matches part of a name, so "Vaga 1" also keeps "Vaga 10" and drops only "Vaga
        // 2".
        QCOMPARE(names(mostradas(grade)), (QStringList{QStringLiteral("Vaga 1"), QStringLiteral("Vaga 10")}));
        QTest::keyClick(busca, Qt::Key_Escape);
        QCOMPARE(busca->text(), QString());
        QCOMPARE(mostradas(grade).size(), 3);

        // Under "Editar Vaga" the keys stay in the dialog.
        grade->setFocus(Qt::TabFocusReason);
        QTest::keyClick(grade, Qt::Key_Return);
        auto* dialogo = janela.root->findChild<EditarVagaDialog*>();
        QVERIFY(dialogo);
        QTRY_VERIFY(dialogo->isAncestorOf(QApplication::focusWidget()));
        requestsBefore = server.requests().size();
        // The edit is put straight into the state while the dialog is open, so that a leaking
        // Ctrl+S would have something to send. The checks then cover each trace of a save: the
        // edit is still pending, no request went out and no message appeared, not even the success
        // message that an empty save gives.
        janela.state()->editarVaga(edited(QStringLiteral("s1")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(dialogo->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(janela.state()->quantidadePendente(), 1);
        QVERIFY(newRequests().isEmpty());
        QVERIFY(janela.mensagens->isEmpty());
        QTest::mouseClick(dialogo->findChild<QPushButton*>(QStringLiteral("cancelarButton")), Qt::LeftButton);
        QTRY_VERIFY(!janela.root->findChild<EditarVagaDialog*>());

        // With the dialog closed, Ctrl+S sends the pending edit.
        QTRY_COMPARE(QApplication::focusWidget(), grade);
        // Without this reply the save would receive the default one, which is the list of
        // locations with status 200.
        server.enqueue(ScriptedResponse::json(201, ""));
        QTest::keyClick(grade, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(janela.state()->quantidadePendente(), 0);
        QCOMPARE(newRequests().size(), 1);
        QCOMPARE(newRequests().first().target, QByteArray("/ParkingSpace?id=s1"));
        QTRY_VERIFY(janela.mensagens->contains(QStringLiteral("Alterações salvas com sucesso!")));
    }

    void anEditShowsAtOnceAndIsQueued() {
        Janela janela;
        janela.esperarCarga();
        janela.escolher(0);
        ListaDeVagas* grade = janela.tela()->findChild<ListaDeVagas*>();
        // The spies are attached after the load, so model changes caused by filling the grid do
        // not count.
        QSignalSpy resets(grade->grade(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(grade->grade(), &QAbstractItemModel::dataChanged);

        // Cell 1 is "Vaga 2" (id s2) because the grid sorts 1, 2, 10, although the reply lists it
        // between "Vaga 10" and "Vaga 1".
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(grade->grade()->celula(1)).center());
        auto* dialog = janela.root->findChild<EditarVagaDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->vaga().name(), QStringLiteral("Vaga 2"));
        dialog->tipo()->setCurrentIndex(0);
        dialog->andar()->setText(QStringLiteral("-1"));
        QTest::mouseClick(dialog->salvar(), Qt::LeftButton);

        const ParkingSpaceModel shown = mostradas(grade).at(1);
        QCOMPARE(shown.id(), QStringLiteral("s2"));
        QCOMPARE(shown.type(), QStringLiteral("Electric"));
        QCOMPARE(shown.floor(), -1);
        QVERIFY(shown.isOccupied());
        QCOMPARE(janela.state()->vagas()->mostrada(1).type(), QStringLiteral("Electric"));
        // The edit must reach the grid as one changed cell and not as a model reset, since a reset
        // makes a view drop its current item and selection.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(janela.state()->vagasEditadas().size(), 1);
        QCOMPARE(janela.state()->vagasEditadas().first().floor(), -1);

        // Reloading keeps showing the pending edit, with its mark, over the API's value; what
        // the API holds stays known for a discard.
        janela.escolher(0);
        // The server still answers "Combustion" for this space, so seeing "Electric" after the
        // reload shows that the pending edit is laid over the fresh data.
        QCOMPARE(mostradas(janela.tela()->findChild<ListaDeVagas*>()).at(1).type(), QStringLiteral("Electric"));
        QVERIFY(janela.tela()->findChild<ListaDeVagas*>()->grade()->celula(1).data(VagasModel::PendenteRole).toBool());
        QCOMPARE(janela.state()->vagas()->confirmada(1).type(), QStringLiteral("Combustion"));
        QCOMPARE(janela.state()->vagasEditadas().size(), 1);
    }

    // A pass stops at the first refusal: what the API accepted before it leaves the pending
    // list, the refused space keeps its edit with the API's message, the rest stays pending.
    void saveStopsAtTheFirstRefusalAndKeepsWhatWasNotAccepted() {
        Janela janela;
        janela.esperarCarga();
        janela.escolher(0);
        // Edits are sent in the order they were queued: s1, s2, s10. Only two replies are queued
        // for the three edits, as the refusal of s2 must keep s10 from being sent.
        janela.state()->editarVaga(edited(QStringLiteral("s1"), -2));
        janela.state()->editarVaga(edited(QStringLiteral("s2")));
        janela.state()->editarVaga(edited(QStringLiteral("s10")));
        requestsBefore = server.requests().size();
        server.enqueue(ScriptedResponse::json(201, ""));
        server.enqueue(ScriptedResponse::json(400, R"({"error":"Vaga inexistente"})"));
        DiagnosticsCapture capture;

        QTest::mouseClick(controle<QPushButton>(janela.tela(), "salvarAlteracoesButton"), Qt::LeftButton);
        // Each layer adds its own prefix, and the text from the reply's "error" field comes last.
        // The same full line is expected in the message bar and in the captured diagnostics.
        const QString expected = QStringLiteral("Erro ao salvar alterações: Exception: Erro na comunicação com a API: "
                                                "Exception: Erro ao salvar alterações: Vaga inexistente");
        QTRY_COMPARE(*janela.mensagens, QStringList{expected});
        QCOMPARE(capture.lines, QStringList{expected});
        const QList<RecordedRequest> sent = newRequests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).method, QByteArray("PATCH"));
        QCOMPARE(sent.at(0).target, QByteArray("/ParkingSpace?id=s1"));
        // This is edited("s1", -2) on the wire: floor -2, the type as a number, with "Pcd" sent as
        // 2, and the occupied flag carried along. The id travels only in the query string.
        QCOMPARE(sent.at(0).body,
                 QByteArray(R"({"floor":-2,"parkingSpaceName":"Editada s1","parkingSpaceType":2,"isOccupied":true})"));
        QCOMPARE(sent.at(1).target, QByteArray("/ParkingSpace?id=s2"));
        QCOMPARE(names(janela.state()->vagasEditadas()),
                 (QStringList{QStringLiteral("Editada s2"), QStringLiteral("Editada s10")}));
        VagasModel* vagas = janela.state()->vagas();
        // Rows are looked up by id so that the checks do not depend on where the renamed spaces
        // sort.
        const int s1 = vagas->linhaDe(QStringLiteral("s1"));
        const int s2 = vagas->linhaDe(QStringLiteral("s2"));
        QCOMPARE(vagas->confirmada(s1).floor(), -2);  // the API holds the accepted value
        QVERIFY(!vagas->index(s1).data(VagasModel::PendenteRole).toBool());
        // The row keeps only the API's own words, without the prefixes shown in the message bar,
        // and the accessible text repeats them for screen readers.
        QCOMPARE(vagas->index(s2).data(VagasModel::RecusaRole).toString(), QStringLiteral("Vaga inexistente"));
        QCOMPARE(vagas->index(s2).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Editada s2, Ocupado, alteração recusada: Vaga inexistente"));

        // The next save sends what is still pending, from the refused space on; success
        // empties the list and takes the mark away.
        janela.mensagens->clear();
        server.enqueue(ScriptedResponse::json(201, ""));
        server.enqueue(ScriptedResponse::json(201, ""));
        QTest::keyClick(controle<QPushButton>(janela.tela(), "salvarAlteracoesButton"), Qt::Key_Space);
        QTRY_COMPARE(*janela.mensagens, QStringList{QStringLiteral("Alterações salvas com sucesso!")});
        // The baseline has not moved since the first save, so its two requests are still counted:
        // 2 + 2 = 4, and the new ones are at positions 2 and 3. Nothing is sent again for s1,
        // which was already accepted.
        QCOMPARE(newRequests().size(), 4);
        QCOMPARE(newRequests().at(2).target, QByteArray("/ParkingSpace?id=s2"));
        QCOMPARE(newRequests().at(3).target, QByteArray("/ParkingSpace?id=s10"));
        QVERIFY(janela.state()->vagasEditadas().isEmpty());
        QVERIFY(vagas->index(s2).data(VagasModel::RecusaRole).toString().isNull());
    }

    void anEditDuringASaveStopsIt_data() {
        QTest::addColumn<int>("pending");
        // With 2 pending edits another request would still follow the held one; with 1 the held
        // request is the last. The second row shows that a change is reported even when nothing of
        // the original list remains to be sent.
        QTest::newRow("before the next request") << 2;
        QTest::newRow("while the last request runs") << 1;
    }

    void anEditDuringASaveStopsIt() {
        QFETCH(int, pending);
        Janela janela;
        janela.esperarCarga();
        janela.escolher(0);
        for (int i = 0; i < pending; ++i) {
            janela.state()->editarVaga(edited(QStringLiteral("s%1").arg(i + 1)));
        }
        requestsBefore = server.requests().size();
        // The held reply keeps the first request open until releaseHeld(), which gives a fixed
        // moment at which to edit during the save.
        server.enqueue(ScriptedResponse::json(201, "").held());
        DiagnosticsCapture capture;
        QTest::mouseClick(controle<QPushButton>(janela.tela(), "salvarAlteracoesButton"), Qt::LeftButton);
        // The edit below must not come before the request has reached the server; otherwise it
        // would simply join the list before the pass got under way.
        QTRY_COMPARE(server.heldCount(), 1);
        janela.state()->editarVaga(edited(QStringLiteral("s10")));
        server.releaseHeld();

        const QString expected =
            QStringLiteral("Erro ao salvar alterações: ") + EnvioDeAlteracoes::listaAlteradaDuranteEnvio();
        QTRY_COMPARE(*janela.mensagens, QStringList{expected});
        QCOMPARE(capture.lines, QStringList{expected});
        QCOMPARE(newRequests().size(), 1);
        // The first edit was accepted; the others, and the new one, stay pending.
        QCOMPARE(janela.state()->vagasEditadas().size(), pending);
    }

    void savingNothingSendsNothing() {
        Janela janela;
        janela.esperarCarga();
        requestsBefore = server.requests().size();
        // No location has been chosen, so there is nothing to edit, yet the button works and the
        // save counts as successful.
        QTest::mouseClick(controle<QPushButton>(janela.tela(), "salvarAlteracoesButton"), Qt::LeftButton);
        QTRY_COMPARE(*janela.mensagens, QStringList{QStringLiteral("Alterações salvas com sucesso!")});
        QVERIFY(newRequests().isEmpty());
    }

    void failedLoadSaysSoAndCanBeTriedAgain_data() {
        QTest::addColumn<bool>("first");
        QTest::newRow("first load") << true;
        QTest::newRow("load of the spaces") << false;
    }

    void failedLoadSaysSoAndCanBeTriedAgain() {
        QFETCH(bool, first);
        const ScriptedResponse refusal = ScriptedResponse::json(500, R"({"error":"Banco fora do ar"})");
        if (first) {
            // Has to be queued before the window is created, because the window starts its first
            // load by itself and would take the default reply.
            server.enqueue(refusal);
        }
        Janela janela;
        if (!first) {
            janela.esperarCarga();
            janela.escolher(0);
            server.enqueue(refusal);
            // Calls the helper directly, since escolher() would go on to wait for a load that does
            // not end after a failure.
            escolherNaLista(controle<QComboBox>(janela.tela(), "estabelecimentoCombo"), 1);
        }
        const QString falha = QStringLiteral("Erro ao carregar localizações: Exception: Erro na comunicação com a "
                                             "API: Exception: Erro ao obter localizações da API: Banco fora do ar");
        QTRY_COMPARE(*janela.mensagens, QStringList{falha});
        GerenciamentoDeReserva* tela = janela.tela();
        // The indicator gives way to the failure and "Tentar novamente"; no counts are shown.
        QVERIFY(janela.state()->isLoading());
        QTRY_VERIFY(!controle<CircularProgress>(tela, "circularProgress")->isVisible());
        auto* texto = tela->findChild<QLabel*>(QStringLiteral("textoDaFalha"));
        QVERIFY(texto && texto->isVisible());
        QCOMPARE(texto->text(), falha);
        auto* tentar = tela->findChild<QPushButton*>(QStringLiteral("tentarNovamenteButton"));
        QVERIFY(tentar && tentar->isVisible());
        // After a failed first load the grid may not exist yet; after a later failure it may exist
        // but must be hidden. Both count as correct.
        QVERIFY(!tela->findChild<ListaDeVagas*>() || !tela->findChild<ListaDeVagas*>()->isVisible());
        if (auto* ocupacao = tela->findChild<QLabel*>(QStringLiteral("resumoDeOcupacao"))) {
            QCOMPARE(ocupacao->text(), QStringLiteral("Nenhuma vaga carregada"));
        }
        // A failed first load leaves nothing to choose, so the list is empty and off. A later
        // failure keeps the two locations and leaves the list usable, which allows choosing again
        // as a second way to retry.
        QCOMPARE(controle<QComboBox>(tela, "estabelecimentoCombo")->count(), first ? 0 : 2);
        QCOMPARE(controle<QComboBox>(tela, "estabelecimentoCombo")->isEnabled(), !first);

        // "Tentar novamente" loads again what failed.
        QTest::mouseClick(tentar, Qt::LeftButton);
        // The failure text goes away at the click itself, before any reply arrives, so this check
        // does not wait.
        QVERIFY(!texto->isVisible());
        janela.esperarCarga();
        QVERIFY(!tentar->isVisible());
        QCOMPARE(controle<QComboBox>(tela, "estabelecimentoCombo")->count(), 2);
        if (!first) {
            // Eight rows are the spaces of "Norte", the choice that failed. Three would mean that
            // the retry had gone back to "Centro", the last location loaded successfully.
            QCOMPARE(janela.state()->vagas()->rowCount(), 8);
            // Choosing again retries too.
            server.enqueue(refusal);
            escolherNaLista(controle<QComboBox>(tela, "estabelecimentoCombo"), 0);
            QTRY_VERIFY(tentar->isVisible());
            janela.escolher(1);
            QCOMPARE(janela.state()->vagas()->rowCount(), 8);
        }
    }

    void menusOfTheAdministratorScreens_data() {
        // `screen` is an index into the makers in the test below, and `targets` holds the class
        // names of the screens that the labels at the same positions open. Labels are compared
        // letter for letter, accents and capitals included, and differ from screen to screen.
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("targets");
        QTest::newRow("reservas") << 0 << QStringLiteral("Gerenciamento de reservas")
                                  << QStringList{QStringLiteral("Cadastro de Localizacao"),
                                                 QStringLiteral("Gerenciamento de Premios"), QStringLiteral("Sair")}
                                  << QStringList{QStringLiteral("LocalizacaoCadastro"),
                                                 QStringLiteral("GerenciamentoDePremios"), QStringLiteral("Login")};
        QTest::newRow("localização") << 1 << QStringLiteral("Cadastro de Localizaçâo")
                                     << QStringList{QStringLiteral("Gerenciamento de Reservas"),
                                                    QStringLiteral("Gerenciamento de Premios"), QStringLiteral("Sair")}
                                     << QStringList{QStringLiteral("GerenciamentoDeReserva"),
                                                    QStringLiteral("GerenciamentoDePremios"), QStringLiteral("Login")};
        QTest::newRow("prêmios") << 2 << QStringLiteral("Gerencimaneto de premios")
                                 << QStringList{QStringLiteral("Gerenciamento de reservas"),
                                                QStringLiteral("Cadastro de Localização"), QStringLiteral("Sair")}
                                 << QStringList{QStringLiteral("GerenciamentoDeReserva"),
                                                QStringLiteral("LocalizacaoCadastro"), QStringLiteral("Login")};
    }

    void menusOfTheAdministratorScreens() {
        QFETCH(int, screen);
        QFETCH(QString, title);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, targets);
        const std::function<QWidget*()> makers[] = {
            [] { return new GerenciamentoDeReserva; },
            [] { return new LocalizacaoCadastro; },
            [] { return new GerenciamentoDePremios; },
        };
        // Each entry gets a new window and a newly saved token, because choosing an entry leaves
        // the screen and "Sair" also removes the token.
        for (int entry = 0; entry < labels.size(); ++entry) {
            QVERIFY(!runTask(storage().saveToken(QStringLiteral("tok-menu"))).failed);
            Janela janela(makers[screen]);
            QWidget* first = janela.root->stack()->top();
            if (auto* premios = qobject_cast<GerenciamentoDePremios*>(first)) {
                first = premios->root()->stack()->top();  // the prize screen inside its own root
            }
            auto* scaffold = qobject_cast<AdminScaffold*>(first);
            QVERIFY(scaffold);
            QCOMPARE(scaffold->appBar()->titulo(), title);
            QTest::mouseClick(scaffold->appBar()->menuButton(), Qt::LeftButton);
            QVERIFY(scaffold->menu()->isOpen());
            QCOMPARE(scaffold->menu()->labels(), labels);
            auto* button = scaffold->menu()->findChild<QPushButton*>(QStringLiteral("menuEntry%1").arg(entry));
            QVERIFY(button);
            QCOMPARE(button->text(), labels.at(entry));

            // Looked up from the screen itself and not from the window, as the prize screen sits
            // in a navigation stack of its own inside the outer one.
            NavigationStack* stack = NavigationStack::of(scaffold);
            const int depth = stack->depth();
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_COMPARE(stack->depth(), depth + 1);
            QCOMPARE(QString::fromLatin1(stack->top()->metaObject()->className()), targets.at(entry));
            // The new screen is pushed on top and the old one stays below it. From depth 1 the
            // stack grows to 2, with the old screen at index 0.
            QCOMPARE(stack->widget(depth - 1), scaffold);
            if (targets.at(entry) == QStringLiteral("Login")) {
                // The outer value is the result of the task, the inner one the token, which may be
                // absent. Only "Sair" must leave it absent; moving between screens has to keep the
                // user logged in.
                QVERIFY(!runTask(storage().getToken()).value->has_value());
            } else {
                QVERIFY(runTask(storage().getToken()).value->has_value());
            }
        }
    }
};

// Provides main() with the application object and runs the slots above. The .moc include after it
// is needed because the Q_OBJECT class is defined in a .cpp file, so its generated code must be
// compiled where the class is visible.
QTEST_MAIN(TstGerenciamentoDeReserva)
#include "tst_gerenciamento_de_reserva.moc"
