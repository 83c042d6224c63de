// What assistive tools read: the message bar's messages, the clickable lines' action, and the
// grid's current space, through the toolkit's accessibility interfaces. (The events that carry
// them to the desktop's accessibility bus are checked by the flows in tests/a11y.)
#include "app/AppRoot.h"
#include "app/MessageBar.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/TextoClicavel.h"
#include "models/VagasModel.h"
#include "widgets/GradeDeVagas.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>

namespace {

// Number n gives both the id and the name: vaga(3) is "id-3", "Vaga 3". The defaults matter to the
// tests below: a space made with only a number reads as "Livre" and as "Elétrico, andar 1".
ParkingSpaceModel vaga(int n, const QString& type = QStringLiteral("Electric"), bool occupied = false,
                       qint64 floor = 1) {
    return ParkingSpaceModel(QStringLiteral("id-%1").arg(n), floor, QStringLiteral("Vaga %1").arg(n), occupied, type);
}

// The accessible cell of the grid's current space.
QAccessibleInterface* celulaAtual(ListaDeVagas* grid) {
    // The view's current index is used directly as the row and column of the accessible table, so
    // a current space must be set before calling this.
    QAccessibleTableInterface* tabela = QAccessible::queryAccessibleInterface(grid)->tableInterface();
    return tabela->cellAt(grid->currentIndex().row(), grid->currentIndex().column());
}

// A window of 400 by 300 holding a grid of `quantas` spaces.
struct Grade {
    // Declared before the window so that it is destroyed after it: the grid inside the window
    // points at this model for its whole life.
    VagasModel vagas;
    QWidget window;

    explicit Grade(int quantas) {
        QList<ParkingSpaceModel> lista;
        // Numbers start at 1 while list positions start at 0, so position 5 holds "Vaga 6".
        for (int i = 1; i <= quantas; ++i) {
            lista.append(vaga(i));
        }
        vagas.carregar(lista);
        auto* layout = new QVBoxLayout(&window);
        // Without margins the grid gets the whole window. The columns per row and the rows in view
        // follow from that size, and the expected positions in the tests depend on both.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ListaDeVagas(&vagas, [](ParkingSpaceModel) {}, &window));
        window.resize(400, 300);
        window.show();
    }

    // Looked up by object name on each call; the window owns the grid.
    ListaDeVagas* grid() const { return window.findChild<ListaDeVagas*>(QStringLiteral("listaDeVagas")); }
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. A failed check returns from the slot at once, so later steps can rely on
// the earlier checks.
class TstAcessibilidade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The value is static, so it holds for every message bar of this run. It is short because two
    // messages must come and go, one after the other, before the wait in the message bar test
    // times out.
    void initTestCase() { MessageBar::durationMs = 50; }

    void messageBarIsANotificationNamedByEachMessageQueuedOnesIncluded() {
        AppRoot root([] { return new QLabel(QStringLiteral("tela")); });
        root.resize(800, 600);
        root.show();
        MessageBar* bar = root.messageBar();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Notification);

        QCOMPARE(iface->text(QAccessible::Name), QString());
        // The message alone: no word after it.
        QCOMPARE(iface->text(QAccessible::Description), QString());
        QStringList lidos;
        // The name is read inside the signal, while that message is the current one; read after
        // the wait it would already be empty. This also requires the bar to have its new name by
        // the time it emits shown.
        connect(bar, &MessageBar::shown, this, [&] { lidos.append(iface->text(QAccessible::Name)); });
        bar->show(QStringLiteral("Erro no login: Exception: falhou"));
        bar->show(QStringLiteral("Alterações salvas com sucesso!"));
        // The bar is empty only once the second message, queued behind the first, has gone too.
        QTRY_VERIFY(bar->current().isEmpty());
        QCOMPARE(lidos, (QStringList{QStringLiteral("Erro no login: Exception: falhou"),
                                     QStringLiteral("Alterações salvas com sucesso!")}));
        QCOMPARE(iface->text(QAccessible::Name), QString());
    }

    void clickableLineIsALinkWhosePressActionClicks() {
        TextoClicavel linha({{QStringLiteral("Nao possui uma conta? "), Qt::gray},
                             {QStringLiteral("Cadastre-se"), Qt::blue}});
        QSignalSpy clicks(&linha, &TextoClicavel::clicked);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&linha);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Link);
        // The name joins the texts of both coloured parts; the space between them comes from the
        // end of the first.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Nao possui uma conta? Cadastre-se"));
        QAccessibleActionInterface* acoes = iface->actionInterface();
        QVERIFY(acoes);
        QCOMPARE(acoes->actionNames().first(), QAccessibleActionInterface::pressAction());
        acoes->doAction(QAccessibleActionInterface::pressAction());
        // Polled rather than compared once, so a click delivered through the event loop also
        // counts.
        QTRY_COMPARE(clicks.size(), 1);
    }

    void gridCellsReadNameStatusKindAndFloor_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("descricao");
        QTest::newRow("Electric") << QStringLiteral("Electric") << QStringLiteral("Elétrico, andar -2");
        // A listed kind is read by its label, here "Outros"; the next row shows that an unlisted
        // kind is read as it is stored.
        QTest::newRow("Pcd") << QStringLiteral("Pcd") << QStringLiteral("Outros, andar -2");
        QTest::newRow("other") << QStringLiteral("Moto") << QStringLiteral("Moto, andar -2");
    }

    void gridCellsReadNameStatusKindAndFloor() {
        QFETCH(QString, type);
        QFETCH(QString, descricao);
        VagasModel model;
        model.carregar({vaga(3, type, true, -2)});
        QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("Vaga 3, Ocupado"));
        QCOMPARE(model.data(model.index(0), Qt::AccessibleDescriptionRole).toString(), descricao);
    }

    // 30 spaces in a grid three rows high: rows of 4, the last row holds 29 and 30.
    void keysMoveTheCurrentSpace_data() {
        // Start and end are positions counted from 0, so with rows of 4 position 6 is row 1,
        // column 2.
        QTest::addColumn<int>("inicio");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<int>("fim");
        QTest::newRow("Right") << 5 << int(Qt::Key_Right) << 0 << 6;
        QTest::newRow("Home: start of the row") << 6 << int(Qt::Key_Home) << 0 << 4;
        QTest::newRow("End: end of the row") << 5 << int(Qt::Key_End) << 0 << 7;
        QTest::newRow("End in the short last row") << 28 << int(Qt::Key_End) << 0 << 29;
        QTest::newRow("Ctrl+Home: first space") << 17 << int(Qt::Key_Home) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Ctrl+End: last space") << 2 << int(Qt::Key_End) << int(Qt::ControlModifier) << 29;
        // From row 0, column 1, three rows down is row 3: 3 * 4 + 1 = 13.
        QTest::newRow("Page Down: a page of rows, same column") << 1 << int(Qt::Key_PageDown) << 0 << 13;
        // Position 22 is row 5, column 2. Three rows down would pass the last row, 7, which has
        // only columns 0 and 1, so the move ends in row 6: 6 * 4 + 2 = 26.
        QTest::newRow("Page Down near the end: last row with that column") << 22 << int(Qt::Key_PageDown) << 0 << 26;
        QTest::newRow("Page Up: a page of rows back") << 14 << int(Qt::Key_PageUp) << 0 << 2;
        QTest::newRow("Page Up near the start: first row") << 5 << int(Qt::Key_PageUp) << 0 << 1;
    }

    void keysMoveTheCurrentSpace() {
        QFETCH(int, inicio);
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(int, fim);
        Grade janela(30);
        // Keyboard focus needs an active window; the focused state checked below depends on it.
        QVERIFY(QTest::qWaitForWindowActive(&janela.window));
        ListaDeVagas* grid = janela.grid();
        // Three rows in view.
        QTRY_COMPARE(grid->viewport()->height() / grid->tamanhoDaCelula(), 3);

        grid->setFocus();
        grid->setCurrentIndex(grid->grade()->celula(inicio));
        QTest::keyClick(grid, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
        QCOMPARE(grid->currentIndex(), grid->grade()->celula(fim));
        // Its cell is the focused one, read as name and status, then kind and floor.
        QAccessibleInterface* celula = celulaAtual(grid);
        QVERIFY(celula->state().focused);
        // Positions start at 0 and names at 1: position 29 is "Vaga 30".
        QCOMPARE(celula->text(QAccessible::Name), QStringLiteral("Vaga %1, Livre").arg(fim + 1));
        QCOMPARE(celula->text(QAccessible::Description), QStringLiteral("Elétrico, andar 1"));
    }

    // Once the keyboard leaves the grid no cell of it reads as focused; back in the grid, the
    // same space is the focused cell again.
    void noCellStaysFocusedWhenTheKeyboardLeaves() {
        Grade janela(6);
        auto* depois = new QPushButton(QStringLiteral("Depois"), &janela.window);
        janela.window.layout()->addWidget(depois);
        QVERIFY(QTest::qWaitForWindowActive(&janela.window));
        ListaDeVagas* grid = janela.grid();
        QAccessibleTableInterface* celulas = QAccessible::queryAccessibleInterface(grid)->tableInterface();
        // Visits every cell row by row and returns the names of all focused ones, so comparing
        // with a single name also proves that no second cell has focus.
        const auto focadas = [&] {
            QStringList nomes;
            for (int i = 0; i < celulas->rowCount() * celulas->columnCount(); ++i) {
                QAccessibleInterface* celula = celulas->cellAt(i / celulas->columnCount(), i % celulas->columnCount());
                if (celula->state().focused) {
                    nomes.append(celula->text(QAccessible::Name));
                }
            }
            return nomes;
        };

        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(grid->grade()->celula(2));
        QCOMPARE(focadas(), QStringList{QStringLiteral("Vaga 3, Livre")});
        // Tab must leave the grid for the button, not step to the next space.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), depois);
        QCOMPARE(focadas(), QStringList());
        // Shift+Tab reaches widgets as the Backtab key with Shift held.
        QTest::keyClick(depois, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentIndex(), grid->grade()->celula(2));
        QCOMPARE(focadas(), QStringList{QStringLiteral("Vaga 3, Livre")});
    }

    // The selection as assistive tools read it: each space a selectable cell, the selected
    // ones as the table's selected cells; the empty cells never.
    void selectedSpacesAreSelectedCells() {
        Grade janela(6);  // two rows: spaces 0-5, empty cells 6 and 7
        QVERIFY(QTest::qWaitForWindowActive(&janela.window));
        ListaDeVagas* grid = janela.grid();
        QAccessibleInterface* tabela = QAccessible::queryAccessibleInterface(grid);
        QAccessibleTableInterface* celulas = tabela->tableInterface();
        QVERIFY(celulas->cellAt(0, 1)->state().selectable);
        QCOMPARE(celulas->selectedCellCount(), 0);

        grid->setFocus();
        grid->setCurrentIndex(grid->grade()->celula(1));
        QTest::keyClick(grid, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(celulas->cellAt(0, 1)->state().selected);
        QVERIFY(celulas->cellAt(0, 1)->state().focused);
        QCOMPARE(celulas->selectedCellCount(), 1);

        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        // Six, not eight: the two empty cells that fill up the second row stay out of the
        // selection.
        QCOMPARE(celulas->selectedCellCount(), 6);
        QVERIFY(!celulas->cellAt(1, 2)->state().selected);
        QVERIFY(!celulas->cellAt(1, 3)->state().selected);
        QStringList nomes;
        for (QAccessibleInterface* celula : celulas->selectedCells()) {
            nomes.append(celula->text(QAccessible::Name));
        }
        QCOMPARE(nomes.size(), 6);
        // Looked up by name, so the order in which the cells are listed does not matter.
        QVERIFY(nomes.contains(QStringLiteral("Vaga 6, Livre")));

        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(celulas->selectedCellCount(), 0);
    }
};

// Creates the QApplication that widgets need, then runs the class above.
QTEST_MAIN(TstAcessibilidade)
#include "tst_acessibilidade.moc"
