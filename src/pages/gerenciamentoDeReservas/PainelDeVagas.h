#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class GerenciamentoDeReservaState;
class LeituraDePlanilha;
class ListaDeVagas;
class QLabel;
class QProgressBar;
class QPushButton;

// The panel beside the reservation box: what the last read again found changed (or why a
// read on its own failed); the occupancy of the shown location (total, free,
// occupied, spaces per kind), the selection with "Editar selecionadas", "Exportar CSV",
// "Exportar planilha" (.xlsx) and "Importar planilha" (edits read from an .xlsx or CSV file,
// shown in a preview before anything changes; while a file is read, off the window's thread,
// "Lendo planilha…" with a progress bar and "Cancelar" in its place), and
// at the bottom, level with "Salvar Alterações", the number of pending edits with "Desfazer"
// and "Refazer" (Ctrl+Z; Ctrl+Shift+Z or Ctrl+Y, anywhere on the screen but in a dialog or a
// text box, which undoes its own typing) and "Descartar alterações".
class PainelDeVagas : public QWidget {
    Q_OBJECT
public:
    explicit PainelDeVagas(GerenciamentoDeReservaState* state, QWidget* parent = nullptr);

    // The grid whose selection "Editar selecionadas" works on; set once the grid exists.
    void setLista(ListaDeVagas* lista);

    // The panel's first control in the keyboard order; the screen puts it after the grid.
    QPushButton* editarSelecionadas() const { return m_editarSelecionadas; }

private:
    // What the last read again found changed.
    void mostrarMudancasLidas();
    // "Descartar alterações" without the question (the question answered yes).
    void descartarSemPerguntar();
    // Writes the shown spaces to `arquivo`; false (with a message) when it cannot.
    bool exportarPara(const QString& arquivo);
    // Writes the shown spaces as an .xlsx workbook to `arquivo`; false (with a message) when
    // it cannot.
    bool exportarPlanilhaPara(const QString& arquivo);
    // Reads edits from `arquivo` and opens their preview; "Aplicar" queues them.
    QCoro::Task<void> importarDe(QString arquivo);
    void mostrarLeitura(bool lendo);

    void mostrarResumo();
    void mostrarPendentes();
    // What "Desfazer" and "Refazer" would do, in their tooltips and descriptions.
    void mostrarHistorico();
    void mostrarSelecao(int quantidade);
    void perguntarDescarte();
    void escolherArquivo();
    void escolherPlanilha();
    // The file dialog for an export, starting in the home folder with this file name.
    QString perguntarOndeGravar(const QString& titulo, const QString& nome, const QString& filtro);
    // Tells in the message bar how many spaces went to `arquivo`, or shows `falha`, the whole
    // text of why they did not (null: they did); gives back whether they did.
    bool anunciarExportacao(const QString& arquivo, const QString& falha);
    void escolherImportacao();
    void editarEmLote();

    GerenciamentoDeReservaState* m_state;
    ListaDeVagas* m_lista = nullptr;
    QLabel* m_mudancas;
    QLabel* m_falhaAutomatica;
    QLabel* m_ocupacao;
    QLabel* m_selecionadas;
    QPushButton* m_editarSelecionadas;
    QPushButton* m_exportar;
    QPushButton* m_exportarPlanilha;
    QPushButton* m_importar;
    LeituraDePlanilha* m_leitura;
    QWidget* m_linhaDaLeitura;
    QProgressBar* m_barraDaLeitura;
    QPushButton* m_cancelarLeitura;
    QLabel* m_pendentes;
    QPushButton* m_desfazer;
    QPushButton* m_refazer;
    QString m_teclasDesfazer;
    QString m_teclasRefazer;
    QPushButton* m_descartar;
};
