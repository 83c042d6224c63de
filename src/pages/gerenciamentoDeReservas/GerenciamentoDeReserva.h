#pragma once

#include "widgets/AdminScaffold.h"

class BarraDeAtualizacao;
class BarraDeFiltros;
class CircularProgress;
class GerenciamentoDeReservaState;
class ListaDeVagas;
class PainelDeVagas;
class QColor;
class QComboBox;
class QDateTime;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The reservation management screen "Gerenciamento de reservas": in the middle of the
// window a 500 by 500 box with the accent border holding the drop-down list of locations
// with "Atualizar" and its interval beside it (F5 anywhere on the screen) and, below it, either the progress indicator (while a load runs), a failed load's text with
// "Tentar novamente", or the grid of the chosen location's spaces, the legend of the kinds and
// "Salvar Alterações".
//
// Around the box: above it the search and filter row, beside it the panel with the
// occupancy, the selection, the export and the pending edits. The grid, the legend, the save
// button, the filter row and the panel are made the first time a load ends.
class GerenciamentoDeReserva : public AdminScaffold {
    Q_OBJECT
    // Edits not yet saved; the window asks before closing while any screen holds some.
    Q_PROPERTY(int alteracoesPendentes READ alteracoesPendentes)
public:
    explicit GerenciamentoDeReserva(QWidget* parent = nullptr);

    int alteracoesPendentes() const;

protected:
    // The wheel over the closed list of locations scrolls the page, never chooses.
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    // Leaving the screen for good ("Sair" confirmed): its pending edits are dropped.
    void descartarAlteracoesPendentes();

private:
    // Edits left by an earlier run: "Recuperar" or "Descartar".
    void perguntarRecuperacao(int quantas, const QDateTime& maisRecente);
    void mostrarEstabelecimentos();
    void mostrarCarga();
    void criarAreaDasVagas();
    void criarBotaoSalvar();
    QWidget* criarEnvio();
    void ordenarTeclado();
    void montarArredores(QWidget* conteudo);
    void criarArredores();
    QWidget* buildLegenda();
    QWidget* buildLegendaItem(const QColor& cor, const QString& rotulo);

    GerenciamentoDeReservaState* m_state;
    QWidget* m_caixa;
    QVBoxLayout* m_coluna;
    QComboBox* m_estabelecimentos;
    BarraDeAtualizacao* m_atualizacao;
    CircularProgress* m_progresso;
    QWidget* m_falha;
    QLabel* m_textoDaFalha;
    QWidget* m_areaDasVagas = nullptr;
    ListaDeVagas* m_lista = nullptr;
    QWidget* m_legenda = nullptr;
    QPushButton* m_salvar = nullptr;
    QPushButton* m_pararEnvio = nullptr;
    QGridLayout* m_arredores = nullptr;
    BarraDeFiltros* m_filtros = nullptr;
    PainelDeVagas* m_painel = nullptr;
};
