#pragma once

#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QTableView>

#include <functional>

class EditarVagaDialog;
class VagaDelegate;
class VagasModel;

// The grid of parking spaces: four columns of square cells (each a quarter of the width,
// touching, no lines), filled row by row in list order, scrolling vertically pixel by pixel.
// Only the visible cells are painted, by VagaDelegate, so a long list costs no more to show
// and scroll than a short one.
//
// A click on a cell, or Enter or Space on the focused cell (the arrow keys move the focus),
// opens the dialog "Editar Vaga" for that cell's space; what the dialog confirms goes to
// `onVagaEditada`. The grid itself never changes the list: its owner gives it a new list,
// or replaces one entry, after handling an edit.
class ListaDeVagas : public QTableView {
    Q_OBJECT
public:
    ListaDeVagas(QList<ParkingSpaceModel> vagas, std::function<void(ParkingSpaceModel)> onVagaEditada,
                 QWidget* parent = nullptr);

    // A new list, shown from the start.
    void setVagas(QList<ParkingSpaceModel> vagas);
    // Entry `position` of the list replaced: only its cell is painted again.
    void substituirVaga(int position, ParkingSpaceModel vaga);

    const QList<ParkingSpaceModel>& vagas() const;
    VagasModel* vagasModel() const { return m_model; }
    VagaDelegate* delegate() const { return m_delegate; }
    // The side of every cell.
    int tamanhoDaCelula() const;
    // The rectangle of entry `position`'s cell in the viewport (may lie outside it).
    QRect retanguloDaVaga(int position) const;

    // Opens the dialog for the space of `index`; null for an empty cell.
    EditarVagaDialog* abrirDialogo(const QModelIndex& index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Keyboard and assistive tools: Home/End go to the first/last space of the row (with Ctrl,
    // of the list), Page Up/Down a page of rows in the same column; the current space is
    // announced as the focused cell whenever it changes and when the grid takes the focus.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void ajustarCelulas();
    void anunciarVagaAtual();

    VagasModel* m_model;
    VagaDelegate* m_delegate;
    std::function<void(ParkingSpaceModel)> m_onVagaEditada;
};
