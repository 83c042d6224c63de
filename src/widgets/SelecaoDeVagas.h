#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QEvent;
class QItemSelection;
class QModelIndex;
class ListaDeVagas;

// Selecting many spaces of a grid without opening the edit dialog:
// - Ctrl+click adds or removes one space; Shift+click selects every space from the last one
//   clicked to this one, in the order of the grid (Ctrl+Shift+click adds them);
// - on the keyboard: Ctrl+A selects every shown space, Shift with an arrow key extends the
//   selection in the order of the grid, Ctrl+Space adds or removes the focused space and
//   Escape clears the selection.
// A plain click clears the selection and, as always, opens the dialog of its space.
//
// The selection lives in the grid's selection model, so the cells paint it and it starts
// over whenever the grid shows another list or another filter.
class SelecaoDeVagas : public QObject {
    Q_OBJECT
public:
    explicit SelecaoDeVagas(ListaDeVagas* lista);

    // Positions in the grid's list of the selected spaces, increasing (the grid's order).
    QList<int> posicoes() const;
    // The ids of the selected spaces, in the grid's order.
    QStringList ids() const;
    int quantidade() const;
    void selecionarTudo();
    void limpar();

Q_SIGNALS:
    void alterada(int quantidade);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Cells number `de` to `ate` (row by row, either order) as selection ranges.
    QItemSelection faixa(int de, int ate) const;
    int celula(const QModelIndex& index) const;
    QModelIndex indiceDaCelula(int slot) const;

    ListaDeVagas* m_lista;
    QObject* m_viewport;
    int m_ancora = -1;  // cell number where the last range began
    bool m_engolirSoltura = false;
};
