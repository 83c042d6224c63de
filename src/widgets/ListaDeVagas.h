#pragma once

#include "models/ParkingSpaceModel.h"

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
// still to be saved, "Descartar alteração desta vaga", which goes to `onDescartarVaga`.
class ListaDeVagas : public QTableView {
    Q_OBJECT
public:
    // A grid of the spaces of `vagas` (a list model whose rows answer VagasModel's roles).
    ListaDeVagas(QAbstractItemModel* vagas, std::function<void(ParkingSpaceModel)> onVagaEditada,
                 QWidget* parent = nullptr);

    // Where "Descartar alteração desta vaga" goes, with the space's id.
    void setOnDescartarVaga(std::function<void(const QString& id)> onDescartarVaga);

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Keyboard and assistive tools: Home/End go to the first/last space of the row (with Ctrl,
    // of the list), Page Up/Down a page of rows in the same column; the current space is
    // announced as the focused cell whenever it changes and when the grid takes the focus.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void ajustarCelulas();
    void anunciarVagaAtual();
    void descartar(const QModelIndex& index);

    GradeDeVagas* m_grade;
    VagaDelegate* m_delegate;
    std::function<void(ParkingSpaceModel)> m_onVagaEditada;
    std::function<void(const QString&)> m_onDescartarVaga;
};
