#pragma once

#include <QWidget>

class GerenciamentoDeReservaState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The row above the reservation box: the search box, the kind, status and floor filters,
// "Limpar filtros" and the line "Mostrando X de Y vagas". It only forwards what the
// administrator chooses to the grid's filter (VagasFiltradas) and shows what it holds.
class BarraDeFiltros : public QWidget {
    Q_OBJECT
public:
    explicit BarraDeFiltros(GerenciamentoDeReservaState* state, QWidget* parent = nullptr);

    // The row's first and last controls in the keyboard order; the screen puts the row
    // between the list of locations and the grid.
    QLineEdit* busca() const { return m_busca; }
    QPushButton* limpar() const { return m_limpar; }

private:
    // The controls' criteria to the grid's filter.
    void aplicar();
    void mostrarFiltro();
    void mostrarAndares();
    void mostrarContagem();

    GerenciamentoDeReservaState* m_state;
    QLineEdit* m_busca;
    QComboBox* m_tipo;
    QComboBox* m_status;
    QComboBox* m_andar;
    QPushButton* m_limpar;
    QLabel* m_contagem;
};
