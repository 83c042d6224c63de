/*
 * Drives the grid of parking spaces, its delegate and the edit dialog with synthetic clicks and
 * keys, then reads back the selection, the focused cell, painted pixels and the records handed
 * over. `Janela` puts a grid over a model in a shown window, and `Dialogo` opens the edit dialog
 * with no grid behind it; both collect what the dialog confirms instead of writing it to a model.
 * Positions count from 0 along rows of four, so in the numbered lists position p holds the space
 * numbered p + 1.
 */
#include "models/ParkingSpaceKind.h"
#include "widgets/EditarVagaDialog.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/VagaDelegate.h"
#include "models/VagasModel.h"
#include "widgets/GradeDeVagas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// The id and the name come from `n`, so a test can tell a record by its number: vaga(7) is "id-7",
// "Vaga 7", Electric, free, on floor 1.
ParkingSpaceModel vaga(int n, const QString& type = QStringLiteral("Electric"), bool occupied = false,
                       qint64 floor = 1) {
    return ParkingSpaceModel(QStringLiteral("id-%1").arg(n), floor, QStringLiteral("Vaga %1").arg(n), occupied, type);
}

QList<ParkingSpaceModel> vagas(int count) {
    QList<ParkingSpaceModel> list;
    for (int i = 1; i <= count; ++i) {
        list.append(vaga(i));
    }
    return list;
}

bool sameRecord(const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
    return a.id() == b.id() && a.floor() == b.floor() && a.name() == b.name() && a.isOccupied() == b.isOccupied() &&
           a.type() == b.type();
}

// A window holding a grid of the spaces of `vagas`; what the grid's dialogs confirm is collected.
struct Janela {
    // Declared before the window, so it is destroyed after it: the grid inside the window holds a
    // pointer to this model.
    VagasModel vagas;
    QWidget window;
    QList<ParkingSpaceModel> editadas;

    // The confirm callback captures `this`, so the fixture has to stay where it was built; its
    // QWidget member already rules out copying.
    explicit Janela(QList<ParkingSpaceModel> list, QSize size = QSize(480, 600)) {
        vagas.carregar(std::move(list));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ListaDeVagas(&vagas, [this](ParkingSpaceModel v) { editadas.append(v); }, &window));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    ListaDeVagas* grid() const { return window.findChild<ListaDeVagas*>(QStringLiteral("listaDeVagas")); }
    // Null when no dialog is open. A dialog that has closed but is not yet destroyed is still
    // found, so after closing one wait with QTRY_VERIFY before relying on null.
    EditarVagaDialog* dialog() const { return window.findChild<EditarVagaDialog*>(); }

    // The grid positions that the view's selection model holds, increasing; a cell that is
    // not a space fails the test.
    QList<int> selecionadas() const {
        // The selection is a list of rectangles, so a run in list order needs several: 3 to 9 is
        // cell 3, the whole row 4-7, then 8-9. Each is taken apart cell by cell. Nothing is
        // deduplicated, so ranges that overlap would show up as repeated positions.
        QList<int> posicoes;
        GradeDeVagas* grade = grid()->grade();
        for (const QItemSelectionRange& faixa : grid()->selectionModel()->selection()) {
            for (int linha = faixa.top(); linha <= faixa.bottom(); ++linha) {
                for (int coluna = faixa.left(); coluna <= faixa.right(); ++coluna) {
                    posicoes.append(grade->posicao(grade->index(linha, coluna)));  // -1: an empty cell
                }
            }
        }
        std::sort(posicoes.begin(), posicoes.end());
        return posicoes;
    }
    void clicar(int posicao, Qt::KeyboardModifiers mods = {}) const {
        // Cells past the last space are reached by their place in the grid.
        const QModelIndex celula = grid()->grade()->index(posicao / GradeDeVagas::colunas, posicao % GradeDeVagas::colunas);
        // Clicks the middle of the cell: position 14 is row 14 / 4 = 3, column 14 % 4 = 2, an
        // empty cell when there are 13 spaces.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, mods, grid()->visualRect(celula).center());
    }
};

// Counts the Escape presses that reach the object it watches.
struct ContadorDeEscapes : QObject {
    int escapes = 0;
    // A key press that a child ignores goes on to its parent, so a filter on the window sees what
    // the grid let through. The type check comes before the cast and leaves out the key release,
    // which would count a press twice. Returning false lets the event continue.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ++escapes;
        }
        return false;
    }
};

QList<int> de(int primeira, int ultima) {
    QList<int> posicoes;
    for (int p = primeira; p <= ultima; ++p) {
        posicoes.append(p);
    }
    return posicoes;
}

// A dialog opened straight on `space` over a window of its own.
struct Dialogo {
    QWidget window;
    QList<ParkingSpaceModel> entregues;
    // Not cleared when the dialog is destroyed; once it may have closed, ask fechado() instead.
    EditarVagaDialog* dialog;

    explicit Dialogo(const ParkingSpaceModel& space) {
        window.resize(700, 500);
        window.show();
        dialog = EditarVagaDialog::abrir(&window, space, [this](ParkingSpaceModel v) { entregues.append(v); });
    }

    // True once the dialog is destroyed, not just hidden, since findChild() finds hidden children
    // too.
    bool fechado() const { return window.findChild<EditarVagaDialog*>() == nullptr; }
};

}  // namespace

// Slots ending in _data fill the rows for the slot of the same name. Fixtures are built inside the
// tests, so no selection, focus or edit carries over from one row to the next.
class TstListaDeVagas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thirteenSpacesFillFourRowsOfSquareCells() {
        // 13 spaces need four rows, 4 + 4 + 4 + 1. Row 3, column 0 is position 12, so "Vaga 13";
        // row 1, column 2 is position 6, so "Vaga 7".
        Janela janela(vagas(13), QSize(480, 300));
        GradeDeVagas* model = janela.grid()->grade();
        QCOMPARE(model->rowCount(), 4);
        QCOMPARE(model->columnCount(), 4);
        QCOMPARE(ListaDeVagas::vagaEm(model->index(3, 0))->name(), QStringLiteral("Vaga 13"));
        QCOMPARE(ListaDeVagas::vagaEm(model->index(1, 2))->name(), QStringLiteral("Vaga 7"));
        // Cells past the last space complete the row, but they hold no space and have no flags, so
        // Qt treats them as neither enabled nor selectable.
        QVERIFY(!ListaDeVagas::vagaEm(model->index(3, 1)));
        QCOMPARE(model->flags(model->index(3, 1)), Qt::NoItemFlags);

        // Measured from the viewport, because a scroll bar can take part of the 480 pixels; the
        // division drops a remainder of up to 3 pixels.
        const int lado = janela.grid()->viewport()->width() / 4;
        QCOMPARE(janela.grid()->tamanhoDaCelula(), lado);
        const QRect primeira = janela.grid()->retanguloDaVaga(0);
        QCOMPARE(primeira, QRect(0, 0, lado, lado));
        QCOMPARE(janela.grid()->retanguloDaVaga(5), QRect(lado, lado, lado, lado));
        // Four rows of cells are taller than 300: the grid scrolls.
        QVERIFY(janela.grid()->verticalScrollBar()->maximum() > 0);

        // Wider grid, larger cells; still square.
        janela.window.resize(640, 300);
        // The layout follows the resize through events, so the size is polled. The equality would
        // also hold at the old width; the growth is checked on its own below.
        QTRY_COMPARE(janela.grid()->tamanhoDaCelula(), janela.grid()->viewport()->width() / 4);
        const QRect maior = janela.grid()->retanguloDaVaga(0);
        QVERIFY(maior.width() > lado);
        QCOMPARE(maior.width(), maior.height());
    }

    void newListResetsAndOneEditRepaintsOneCell() {
        Janela janela(vagas(6));
        GradeDeVagas* model = janela.grid()->grade();
        VagasModel* fonte = &janela.vagas;
        // The spies watch the grid's model while the changes go to the list model beneath it, so
        // they show what the grid's model passes on.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
        fonte->editar(vaga(6, QStringLiteral("Pcd"), true));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        // The sixth record is position 5, row 1, column 1. dataChanged carries the top-left and
        // bottom-right cells; both being the same one means a single cell.
        QCOMPARE(changes.first().at(0).toModelIndex(), model->index(1, 1));
        QCOMPARE(changes.first().at(1).toModelIndex(), model->index(1, 1));
        QCOMPARE(ListaDeVagas::vagaEm(model->celula(5))->type(), QStringLiteral("Pcd"));

        fonte->carregar(vagas(2));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(model->rowCount(), 1);
    }

    void clickEnterOrSpaceOpensTheDialogOfThatSpace_data() {
        QTest::addColumn<int>("key");  // 0: a click
        QTest::newRow("click") << 0;
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void clickEnterOrSpaceOpensTheDialogOfThatSpace() {
        QFETCH(int, key);
        Janela janela(vagas(13));
        if (key == 0) {
            // Near a corner of the cell of "Vaga 7", away from its tile.
            const QRect cell = janela.grid()->retanguloDaVaga(6);
            QTest::mouseClick(janela.grid()->viewport(), Qt::LeftButton, {}, cell.bottomRight() - QPoint(3, 3));
        } else {
            // From position 0, Right twice gives 2 and Down gives 6, which is "Vaga 7" again, so
            // the three rows share the checks below.
            janela.grid()->setFocus();
            janela.grid()->setCurrentIndex(janela.grid()->grade()->celula(0));
            QTest::keyClick(janela.grid(), Qt::Key_Right);
            QTest::keyClick(janela.grid(), Qt::Key_Right);
            QTest::keyClick(janela.grid(), Qt::Key_Down);
            QTest::keyClick(janela.grid(), Qt::Key(key));
        }
        EditarVagaDialog* dialog = janela.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Editar Vaga"));
        QCOMPARE(dialog->vaga().id(), QStringLiteral("id-7"));
        QVERIFY(janela.editadas.isEmpty());

        // A click on an empty cell opens nothing.
        dialog->reject();
        // The first dialog has to be gone before the next click, or the last check would find it
        // and fail.
        QTRY_VERIFY(!janela.dialog());
        const QRect vazia = janela.grid()->visualRect(janela.grid()->grade()->index(3, 2));
        QTest::mouseClick(janela.grid()->viewport(), Qt::LeftButton, {}, vazia.center());
        QVERIFY(!janela.dialog());
    }

    // 13 spaces: rows of four, the last row holds position 12 and three empty cells (13-15).
    void clicksWithCtrlAndShiftSelectInTheListsOrder_data() {
        QTest::addColumn<QList<int>>("cliques");         // grid positions, one click each
        QTest::addColumn<QList<int>>("modificadores");   // with each click
        QTest::addColumn<QList<int>>("selecionadas");
        QTest::addColumn<QString>("dialogo");            // the id whose dialog is open, if any
        // Plain ints, so that a column can be a QList<int>; the test turns them back into
        // modifiers, and 0 is a click without any.
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int ambos = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+click adds one space") << QList<int>{2, 9} << QList<int>{ctrl, ctrl} << QList<int>{2, 9}
                                                   << QString();
        QTest::newRow("Ctrl+click again removes it")
            << QList<int>{2, 9, 2} << QList<int>{ctrl, ctrl, ctrl} << QList<int>{9} << QString();
        // From row 0, column 3 to row 2, column 1. A rectangle would take columns 1 to 3 of three
        // rows, nine spaces; list order takes the seven from 3 to 9.
        QTest::newRow("Shift+click: anchor to here, row by row, not a rectangle")
            << QList<int>{3, 9} << QList<int>{ctrl, shift} << de(3, 9) << QString();
        QTest::newRow("Shift+click backwards") << QList<int>{9, 3} << QList<int>{ctrl, shift} << de(3, 9) << QString();
        // Ctrl+click on 5 leaves the anchor there. Shift on 7 gives 5-7 and drops 0; Shift on 2
        // still measures from 5, so the result is 2-5.
        QTest::newRow("Shift+click drops the rest; a second one moves the far end")
            << QList<int>{0, 5, 7, 2} << QList<int>{ctrl, ctrl, shift, shift} << de(2, 5) << QString();
        // The anchor is 5 for both ranges: 5-7 joins {0, 5}, then 3-5 joins that, and 6 and 7
        // stay.
        QTest::newRow("Ctrl+Shift+click adds each range to what is selected")
            << QList<int>{0, 5, 7, 3} << QList<int>{ctrl, ctrl, ambos, ambos} << QList<int>{0, 3, 4, 5, 6, 7}
            << QString();
        QTest::newRow("Shift+click to the last space") << QList<int>{11, 12} << QList<int>{ctrl, shift}
                                                        << QList<int>{11, 12} << QString();
        // Positions 14 and 15 are empty, so the anchor is still 10 when Shift+click reaches 12.
        QTest::newRow("Ctrl or Shift on an empty cell: nothing, the anchor stays")
            << QList<int>{10, 14, 15, 12} << QList<int>{ctrl, ctrl, shift, shift} << de(10, 12) << QString();
        QTest::newRow("a plain click clears and opens its space")
            << QList<int>{1, 4, 6} << QList<int>{ctrl, ctrl, 0} << QList<int>{} << QStringLiteral("id-7");
        QTest::newRow("a plain click on an empty cell clears and opens nothing")
            << QList<int>{1, 4, 14} << QList<int>{ctrl, shift, 0} << QList<int>{} << QString();
    }

    void clicksWithCtrlAndShiftSelectInTheListsOrder() {
        QFETCH(QList<int>, cliques);
        QFETCH(QList<int>, modificadores);
        QFETCH(QList<int>, selecionadas);
        QFETCH(QString, dialogo);
        Janela janela(vagas(13));
        QSignalSpy avisos(janela.grid(), &ListaDeVagas::selecaoAlterada);
        for (qsizetype i = 0; i < cliques.size(); ++i) {
            // A dialog opened by an earlier click would lie over the grid and take this one. In
            // these rows just the last click may open one, and that is checked after the loop.
            QVERIFY(!janela.dialog());
            janela.clicar(cliques.at(i), Qt::KeyboardModifiers(modificadores.at(i)));
        }
        QCOMPARE(janela.selecionadas(), selecionadas);
        QCOMPARE(janela.dialog() ? janela.dialog()->vaga().id() : QString(), dialogo);
        // Each row changes the selection at some point, so the signal must have come, and last()
        // needs a non-empty list. Its argument is the number of spaces selected.
        QVERIFY(!avisos.isEmpty());
        QCOMPARE(avisos.last().at(0).toInt(), selecionadas.size());
        QList<int> emOrdem;
        // Not sorted here, unlike selecionadas(): the grid itself has to return the spaces in list
        // order, whatever order they were clicked in.
        for (const QModelIndex& celula : janela.grid()->vagasSelecionadas()) {
            emOrdem.append(janela.grid()->grade()->posicao(celula));
        }
        QCOMPARE(emOrdem, selecionadas);
    }

    // 13 spaces, as above; each key with its modifiers, from the focused space `inicio`.
    void keysSelectInTheListsOrder_data() {
        QTest::addColumn<int>("inicio");
        QTest::addColumn<QList<int>>("teclas");  // QKeyCombination::toCombined()
        QTest::addColumn<QList<int>>("selecionadas");
        QTest::addColumn<int>("atual");
        // Packs a key and its modifiers into one int for the QList<int> column; fromCombined()
        // takes it apart again in the test.
        const auto tecla = [](Qt::Key key, Qt::KeyboardModifiers mods = {}) { return QKeyCombination(mods, key).toCombined(); };
        const int sDireita = tecla(Qt::Key_Right, Qt::ShiftModifier);
        const int sEsquerda = tecla(Qt::Key_Left, Qt::ShiftModifier);
        const int sAcima = tecla(Qt::Key_Up, Qt::ShiftModifier);
        const int sAbaixo = tecla(Qt::Key_Down, Qt::ShiftModifier);
        const int direita = tecla(Qt::Key_Right);
        const int cEspaco = tecla(Qt::Key_Space, Qt::ControlModifier);
        QTest::newRow("Shift+Right past the end of a row") << 2 << QList<int>{sDireita, sDireita, sDireita} << de(2, 5)
                                                            << 5;
        QTest::newRow("Shift+Left from a row's first space to the row above")
            << 5 << QList<int>{sEsquerda, sEsquerda} << de(3, 5) << 3;
        QTest::newRow("Shift+Down: the next four spaces") << 1 << QList<int>{sAbaixo} << de(1, 5) << 5;
        // Four on from 10 is 14, an empty cell, so the move stops at the last space, 12.
        QTest::newRow("Shift+Down from the row above the last: to the last space")
            << 10 << QList<int>{sAbaixo} << de(10, 12) << 12;
        // Up goes to 2 and selects 2-6; Down returns to 6, and the range shrinks to the anchor.
        QTest::newRow("Shift+Up and back: the anchor alone") << 6 << QList<int>{sAcima, sAbaixo} << QList<int>{6} << 6;
        // Shift+Right selects 0-1. The two plain moves take the focus to 3 and leave both the
        // selection and the anchor, so the last Shift+Right reaches from 0 to 4.
        QTest::newRow("moves without Shift keep the selection and its anchor")
            << 0 << QList<int>{sDireita, direita, direita, sDireita} << de(0, 4) << 4;
        // Right to 1, Down to 5, then End to 7: End goes to the end of the row, not of the list.
        QTest::newRow("moves without a selection select nothing")
            << 0 << QList<int>{direita, tecla(Qt::Key_Down), tecla(Qt::Key_End)} << QList<int>{} << 7;
        // The first Ctrl+Space selects 5, the second adds 7 and moves the anchor there.
        // Shift+Right then replaces the selection with 7-8, so 5 drops out.
        QTest::newRow("Ctrl+Space adds the space and anchors the next range")
            << 5 << QList<int>{cEspaco, direita, direita, cEspaco, sDireita} << QList<int>{7, 8} << 8;
        QTest::newRow("Ctrl+Space twice removes it") << 5 << QList<int>{cEspaco, cEspaco} << QList<int>{} << 5;
        // The focus is on 2 when Escape clears 0-2, and 2 becomes the new anchor, not the old 0.
        QTest::newRow("Escape clears; the next range starts at the focused space")
            << 0 << QList<int>{sDireita, sDireita, tecla(Qt::Key_Escape), sDireita} << QList<int>{2, 3} << 3;
        QTest::newRow("Ctrl+A: every space, no empty cell") << 9 << QList<int>{tecla(Qt::Key_A, Qt::ControlModifier)}
                                                             << de(0, 12) << 9;
    }

    void keysSelectInTheListsOrder() {
        QFETCH(int, inicio);
        QFETCH(QList<int>, teclas);
        QFETCH(QList<int>, selecionadas);
        QFETCH(int, atual);
        Janela janela(vagas(13));
        ListaDeVagas* grid = janela.grid();
        grid->setFocus();
        // Moves the focus without selecting; otherwise the row whose moves select nothing would
        // end with a selection.
        grid->setCurrentIndex(grid->grade()->celula(inicio));
        for (const int combinada : teclas) {
            const QKeyCombination tecla = QKeyCombination::fromCombined(combinada);
            QTest::keyClick(grid, tecla.key(), tecla.keyboardModifiers());
        }
        QCOMPARE(janela.selecionadas(), selecionadas);
        QCOMPARE(grid->currentIndex(), grid->grade()->celula(atual));
        QVERIFY(!janela.dialog());
    }

    // Another list starts the selection over, and says so; an edit of a space keeps it.
    void anotherListStartsTheSelectionOver() {
        Janela janela(vagas(13));
        ListaDeVagas* grid = janela.grid();
        QSignalSpy avisos(grid, &ListaDeVagas::selecaoAlterada);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(avisos.size(), 1);
        QCOMPARE(avisos.last().at(0).toInt(), 13);
        janela.vagas.editar(vaga(3, QStringLiteral("Pcd"), true));
        QCOMPARE(janela.selecionadas(), de(0, 12));
        janela.vagas.carregar(vagas(5));
        QCOMPARE(janela.selecionadas(), QList<int>{});
        QCOMPARE(avisos.last().at(0).toInt(), 0);
        // A Shift range after it starts from its own space.
        janela.clicar(3, Qt::ShiftModifier);
        QCOMPARE(janela.selecionadas(), QList<int>{3});
    }

    // Escape with nothing selected is not the grid's: it goes on to the window.
    void escapeWithoutASelectionGoesOn() {
        Janela janela(vagas(4));
        ContadorDeEscapes contador;
        janela.window.installEventFilter(&contador);
        janela.clicar(1, Qt::ControlModifier);
        // The first Escape clears the selection and stops at the grid; the second finds nothing to
        // clear and reaches the window, where the filter counts it.
        QTest::keyClick(janela.grid(), Qt::Key_Escape);
        QCOMPARE(janela.selecionadas(), QList<int>{});
        QCOMPARE(contador.escapes, 0);
        QTest::keyClick(janela.grid(), Qt::Key_Escape);
        QCOMPARE(contador.escapes, 1);
    }

    void cellShowsTheKindColourAndTheCarOfItsOccupancy_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<quint32>("argb");
        QTest::newRow("Electric, occupied") << QStringLiteral("Electric") << true << 0xFF2196F3u;
        QTest::newRow("Combustion, free") << QStringLiteral("Combustion") << false << 0xFF4CAF50u;
        QTest::newRow("Pcd, free") << QStringLiteral("Pcd") << false << 0xFFFFEB3Bu;
        QTest::newRow("Other, occupied") << QStringLiteral("Other") << true << 0xFF9E9E9Eu;
        // Kinds compare by case: this one gets the same colour as "Other", not the one of
        // "Electric".
        QTest::newRow("electric in lower case") << QStringLiteral("electric") << false << 0xFF9E9E9Eu;
    }

    void cellShowsTheKindColourAndTheCarOfItsOccupancy() {
        QFETCH(QString, type);
        QFETCH(bool, occupied);
        QFETCH(quint32, argb);
        VagasModel model;
        model.carregar({vaga(1, type, occupied)});
        VagaDelegate delegate;
        QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.palette = QPalette(Qt::white);
        option.palette.setColor(QPalette::Text, Qt::black);
        {
            // The enclosing block ends the painter before the pixels are read.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0));
        }
        const QRect tile = delegate.tileRect(image.rect());
        // A tile 50 wide, centred in 120, covers 35 to 84; QRect::center() halves 35 + 84 = 119
        // downwards, which gives 59.
        QCOMPARE(tile.size(), QSize(50, 50));
        QCOMPARE(tile.center().x(), 59);
        // Beside the icon, inside the tile: the kind's colour.
        QCOMPARE(image.pixel(tile.left() + 4, tile.center().y()), argb);
        // The middle of the car: the filled car (free) is white there, the outlined one
        // (occupied) lets the tile show through.
        const QRgb middle = image.pixel(tile.left() + 25, tile.top() + 25);
        QCOMPARE(middle, occupied ? argb : 0xFFFFFFFFu);
        QCOMPARE(model.data(model.index(0), Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Vaga 1, ") + (occupied ? QStringLiteral("Ocupado") : QStringLiteral("Livre")));
    }

    void kindListStartsOnTheTypeOrOnThePlaceholder_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("index");
        QTest::newRow("Electric") << QStringLiteral("Electric") << 0;
        QTest::newRow("Pcd") << QStringLiteral("Pcd") << 2;
        // Not among the listed kinds, so no entry is current (-1) and the placeholder shows.
        QTest::newRow("Other") << QStringLiteral("Other") << -1;
    }

    void kindListStartsOnTheTypeOrOnThePlaceholder() {
        QFETCH(QString, type);
        QFETCH(int, index);
        Dialogo d(vaga(3, type, false, -4));
        QComboBox* tipo = d.dialog->tipo();
        QCOMPARE(tipo->count(), 3);
        QCOMPARE(tipo->itemText(0), QStringLiteral("Electric"));
        QCOMPARE(tipo->itemText(1), QStringLiteral("Combustion"));
        QCOMPARE(tipo->itemText(2), QStringLiteral("Pcd"));
        QCOMPARE(tipo->placeholderText(), QStringLiteral("Andar"));
        QCOMPARE(tipo->currentIndex(), index);
        QCOMPARE(d.dialog->andar()->text(), QStringLiteral("-4"));
        QCOMPARE(d.dialog->ocupada()->text(), QStringLiteral("Ocupada"));
        QVERIFY(!d.dialog->ocupada()->isChecked());

        // Confirming without choosing keeps the kind, whatever it is.
        QTest::mouseClick(d.dialog->salvar(), Qt::LeftButton);
        QCOMPARE(d.entregues.size(), 1);
        // For "Other" the index is -1, and the type must still come from the record, not from an
        // empty choice.
        QCOMPARE(d.entregues.first().type(), type);
        QTRY_VERIFY(d.fechado());
    }

    void choosingAKindAndTypingAFloor() {
        Dialogo d(vaga(3, QStringLiteral("Other"), true, 1));
        d.dialog->tipo()->setCurrentIndex(1);
        // Typed key by key after clearing: the text passes through empty and "-", both refused,
        // and Salvar has to be enabled again at "-2".
        d.dialog->andar()->clear();
        QTest::keyClicks(d.dialog->andar(), QStringLiteral("-2"));
        QVERIFY(d.dialog->salvar()->isEnabled());
        QTest::mouseClick(d.dialog->salvar(), Qt::LeftButton);
        QCOMPARE(d.entregues.size(), 1);
        const ParkingSpaceModel& nova = d.entregues.first();
        QVERIFY(sameRecord(nova, ParkingSpaceModel(QStringLiteral("id-3"), -2, QStringLiteral("Vaga 3"), true,
                                                   QStringLiteral("Combustion"))));
        // The record the dialog was opened with is still the old one.
        QVERIFY(sameRecord(d.dialog->vaga(), vaga(3, QStringLiteral("Other"), true, 1)));
    }

    void floorThatIsNotAWholeNumberDisablesSalvar_data() {
        QTest::addColumn<QString>("texto");
        QTest::newRow("decimal") << QStringLiteral("2.5");
        QTest::newRow("empty") << QString();
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("sign only") << QStringLiteral("-");
        QTest::newRow("beyond 64 bits") << QStringLiteral("9223372036854775808");
    }

    void floorThatIsNotAWholeNumberDisablesSalvar() {
        QFETCH(QString, texto);
        Dialogo d(vaga(3));
        d.dialog->andar()->selectAll();
        // Leaves the input empty before typing; the "empty" row types nothing, so this key alone
        // makes its case.
        QTest::keyClick(d.dialog->andar(), Qt::Key_Backspace);
        QTest::keyClicks(d.dialog->andar(), texto);
        QVERIFY(!d.dialog->andarValido());
        QVERIFY(!d.dialog->salvar()->isEnabled());
        QVERIFY(!d.dialog->dicaDoAndar()->isHidden());
        QCOMPARE(d.dialog->dicaDoAndar()->text(), QStringLiteral("Informe um número inteiro"));
        QCOMPARE(d.dialog->andar()->property("invalido").toBool(), true);
        // Enter in the input confirms nothing either.
        QTest::keyClick(d.dialog->andar(), Qt::Key_Return);
        QVERIFY(d.entregues.isEmpty());
        QVERIFY(!d.fechado());

        // A whole number again: the mark goes and Salvar comes back.
        d.dialog->andar()->setText(QStringLiteral(" 7 "));
        // The blanks around 7 are ignored, and text set by code is checked like typed text.
        QVERIFY(d.dialog->salvar()->isEnabled());
        QVERIFY(d.dialog->dicaDoAndar()->isHidden());
        QTest::keyClick(d.dialog->andar(), Qt::Key_Return);
        QCOMPARE(d.entregues.size(), 1);
        QCOMPARE(d.entregues.first().floor(), 7);
    }

    void floorReading_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("floor");
        QTest::newRow("negative") << QStringLiteral("-2") << true << qint64(-2);
        QTest::newRow("blanks and plus") << QStringLiteral("\t+12 ") << true << qint64(12);
        QTest::newRow("leading zeros") << QStringLiteral("007") << true << qint64(7);
        QTest::newRow("smallest") << QStringLiteral("-9223372036854775808") << true
                                  << std::numeric_limits<qint64>::min();
        QTest::newRow("largest") << QStringLiteral("9223372036854775807") << true
                                 << std::numeric_limits<qint64>::max();
        // The floor in a refused row is a filler; the test does not read it.
        QTest::newRow("below the smallest") << QStringLiteral("-9223372036854775809") << false << qint64(0);
        QTest::newRow("blank inside") << QStringLiteral("1 2") << false << qint64(0);
        QTest::newRow("hexadecimal") << QStringLiteral("0x10") << false << qint64(0);
        QTest::newRow("arabic-indic digits") << QStringLiteral("\u0663") << false << qint64(0);
    }

    void floorReading() {
        QFETCH(QString, texto);
        QFETCH(bool, valid);
        QFETCH(qint64, floor);
        const std::optional<qint64> read = EditarVagaDialog::lerAndar(texto);
        QCOMPARE(read.has_value(), valid);
        if (valid) {
            QCOMPARE(*read, floor);
        }
    }

    void ocupadaTogglesTheOccupancy_data() {
        QTest::addColumn<int>("clicks");
        QTest::newRow("once") << 1;
        QTest::newRow("twice") << 2;
    }

    void ocupadaTogglesTheOccupancy() {
        QFETCH(int, clicks);
        Dialogo d(vaga(3, QStringLiteral("Pcd"), true));
        QVERIFY(d.dialog->ocupada()->isChecked());
        QCheckBox* box = d.dialog->ocupada();
        for (int i = 0; i < clicks; ++i) {
            // A check box can be wider than its label, and a click past the label does nothing, so
            // the click goes near the left edge rather than to the centre.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));  // on the box
        }
        QTest::mouseClick(d.dialog->salvar(), Qt::LeftButton);
        QCOMPARE(d.entregues.size(), 1);
        // It starts occupied: one click hands over free, two hand over occupied again.
        QCOMPARE(d.entregues.first().isOccupied(), clicks % 2 == 0);
    }

    void salvarWithoutChangesHandsOverAnEqualRecord() {
        const ParkingSpaceModel original(QStringLiteral("a-1"), -3, QStringLiteral("Coberta 2"), true,
                                         QStringLiteral("Combustion"));
        Dialogo d(original);
        QTest::mouseClick(d.dialog->salvar(), Qt::LeftButton);
        QCOMPARE(d.entregues.size(), 1);
        QVERIFY(sameRecord(d.entregues.first(), original));
        QTRY_VERIFY(d.fechado());
    }

    void cancelarEscapeAndAClickOutsideHandOverNothing_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancelar") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("click outside") << 2;
    }

    void cancelarEscapeAndAClickOutsideHandOverNothing() {
        QFETCH(int, how);
        Janela janela(vagas(4));
        QTest::mouseClick(janela.grid()->viewport(), Qt::LeftButton, {}, janela.grid()->retanguloDaVaga(1).center());
        EditarVagaDialog* dialog = janela.dialog();
        QVERIFY(dialog);
        // The dialog covers the whole window with its card inside, so a click outside the card is
        // still a click on the dialog.
        QCOMPARE(dialog->geometry(), janela.window.rect());
        // An unsaved change, so that there is something to drop when the dialog is left.
        dialog->ocupada()->setChecked(true);
        // A click on the card itself, off its controls, keeps the dialog open.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->cartao()->geometry().topLeft() + QPoint(4, 4));
        QVERIFY(janela.dialog());
        switch (how) {
        case 0:
            QTest::mouseClick(dialog->cancelar(), Qt::LeftButton);
            break;
        case 1:
            // Sent to the input, not to the dialog: the key has to get past the line edit to close
            // it.
            QTest::keyClick(dialog->andar(), Qt::Key_Escape);
            break;
        default:
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        }
        QTRY_VERIFY(!janela.dialog());
        QVERIFY(janela.editadas.isEmpty());
        QVERIFY(!ListaDeVagas::vagaEm(janela.grid()->grade()->celula(1))->isOccupied());
        // The keyboard is back on the grid, on the same cell.
        QCOMPARE(QApplication::focusWidget(), janela.grid());
    }

    void tabGoesRoundTheDialogsControls() {
        Dialogo d(vaga(1));
        d.window.activateWindow();
        // QApplication::focusWidget() is null unless one of the application's windows is active.
        QVERIFY(QTest::qWaitForWindowActive(&d.window));
        d.dialog->tipo()->setFocus();
        // Starts after `tipo` and ends on it, so the five steps close the ring.
        const QList<QWidget*> ordem{d.dialog->andar(), d.dialog->ocupada(), d.dialog->cancelar(),
                                    d.dialog->salvar(), d.dialog->tipo()};
        for (QWidget* esperado : ordem) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), esperado);
        }
    }
};

QTEST_MAIN(TstListaDeVagas)
#include "tst_lista_de_vagas.moc"
