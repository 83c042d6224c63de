#pragma once

#include "models/ParkingSpaceModel.h"

#include <QStringList>
#include <QTableView>

#include <functional>
#include <optional>

class EditarVagaDialog;
class GradeDeVagas;
class QAbstractItemModel;
class VagaDelegate;

// The grid of parking spaces: four columns of square cells (each a quarter of the width,
// touching, no lines), filled row by row in list order, scrolling vertically pixel by pixel.
// Only the visible cells are painted, by VagaDelegate, so a long list costs no more to show
// and scroll than a short one.
//
// A click on a cell, or Enter or Space on the focused cell (the arrow keys move the focus),
// opens the dialog "Editar Vaga" for that cell's space; what the dialog confirms goes to
// `onVagaEditada`. The grid itself never changes the list: its owner gives it a new list,
// or its model changes, after handling an edit.
//
// The grid shows a list model of spaces (rows of a VagasModel, or a proxy of one) through
// GradeDeVagas. The context menu of a cell offers "Editar vaga" and, for a space with edits
// still to be saved, "Descartar alteração desta vaga", which goes to `onDescartarVaga`, and
// for spaces in conflict "Manter minha alteração" and "Usar o valor da API".
//
// Many spaces are selected with the toolkit's extended selection, in the view's selection
// model, without opening the dialog: Ctrl+click adds or removes one space; Shift+click
// selects every space from the anchor (the last space clicked, or moved to without Shift)
// to this one in the list's order, and Ctrl+Shift+click adds them; on the keyboard, Ctrl+A
// selects every shown space, Shift with an arrow, Home, End or Page key extends the
// selection in the list's order, Ctrl+Space adds or removes the focused space and Escape
// clears the selection. A plain click clears the selection. The empty cells after the last
// space are never selected, and the selection starts over whenever the grid shows another
// list or another filter.
class ListaDeVagas : public QTableView {
    Q_OBJECT
public:
    // A grid of the spaces of `vagas` (a list model whose rows answer VagasModel's roles).
    ListaDeVagas(QAbstractItemModel* vagas, std::function<void(ParkingSpaceModel)> onVagaEditada,
                 QWidget* parent = nullptr);

    // Where "Descartar alteração desta vaga" goes, with the space's id.
    void setOnDescartarVaga(std::function<void(const QString& id)> onDescartarVaga);
    // Where "Manter minha alteração" (`manter` true) and "Usar o valor da API" go, with the
    // ids of the spaces they are for: in the context menu, the selection when the space is
    // in it, else the space; in the dialog, its space.
    void setOnResolverConflito(std::function<void(const QStringList& ids, bool manter)> onResolverConflito);

    GradeDeVagas* grade() const { return m_grade; }
    VagaDelegate* delegate() const { return m_delegate; }
    // The side of every cell.
    int tamanhoDaCelula() const;
    // The rectangle of the cell of the grid's entry `posicao` in the viewport (may lie outside it).
    QRect retanguloDaVaga(int posicao) const;

    // The space that a cell shows, read from the model's roles; nothing for an empty cell.
    static std::optional<ParkingSpaceModel> vagaEm(const QModelIndex& index);

    // Opens the dialog for the space of `index`; null for an empty cell.
    EditarVagaDialog* abrirDialogo(const QModelIndex& index);

    // The cells of the selected spaces, in the grid's order.
    QModelIndexList vagasSelecionadas() const;
    // Every shown space, none of the empty cells.
    void selectAll() override;

Q_SIGNALS:
    // How many spaces are selected, whenever that may have changed (also when another list
    // or filter starts the selection over, which the selection model does in silence).
    void selecaoAlterada(int quantidade);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // What a click or a key does to the selection (the toolkit's extended selection with a
    // plain click or move leaving it be or clearing it), and a range as the spaces between
    // its two ends in the list's order rather than a rectangle of cells.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;

    // Keyboard and assistive tools: Home/End go to the first/last space of the row (with Ctrl,
    // of the list), Page Up/Down a page of rows in the same column, an arrow with Shift the
    // next or previous space, or row of spaces, in the list's order; the current space is
    // announced as the focused cell whenever it changes and when the grid takes the focus.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    // While the keyboard is elsewhere the grid has no current space (the toolkit's accessible
    // cell reports the current one as focused whether or not the grid has the focus); the
    // same space is current again when the focus comes back.
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ajustarCelulas();
    void anunciarVagaAtual();
    void descartar(const QModelIndex& index);
    void avisarSelecao();
    // The current space becomes the anchor of the next Shift range.
    void ancorarNaAtual();

    GradeDeVagas* m_grade;
    VagaDelegate* m_delegate;
    std::function<void(ParkingSpaceModel)> m_onVagaEditada;
    std::function<void(const QString&)> m_onDescartarVaga;
    std::function<void(const QStringList&, bool)> m_onResolverConflito;
    bool m_cliqueSimples = false;  // the last press had neither Ctrl nor Shift: its click opens the dialog
    QPersistentModelIndex m_atualSemFoco;  // the current space, set aside while the focus is elsewhere
};
