/*
 * Builds the side panel of the reservation screen and keeps its texts and buttons in step with the
 * state object it is given. Model, history and sending signals lead to small slots that each read
 * the current values again and rewrite one part of the panel, so no count is stored here. Clicks
 * go the other way: edits, discards and imports are handed to the state, with a question, dialog
 * or preview in between. Exports write a file and report in the message bar. An import is a
 * coroutine that waits for the reader, so the panel may be gone when it resumes.
 */
#include "pages/gerenciamentoDeReservas/PainelDeVagas.h"

#include "app/MessageBar.h"
#include "app/Theme.h"
#include "arquivos/ImportacaoDeVagas.h"
#include "arquivos/LeituraDePlanilha.h"
#include "core/Failure.h"
#include "core/Plural.h"
#include "models/HistoricoDeAlteracoes.h"
#include "models/VagasFiltradas.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/EnvioDeAlteracoes.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "widgets/Atalho.h"
#include "widgets/EditarSelecionadasDialog.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/Pergunta.h"
#include "widgets/PreviaDeImportacaoDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The visible text is also the accessible name, while `nome` only becomes the object name, so
// rewording a button leaves its identifier as it was.
QPushButton* novoBotao(const QString& texto, const QString& nome, QWidget* parent) {
    auto* botao = new QPushButton(texto, parent);
    botao->setObjectName(nome);
    botao->setAccessibleName(texto);
    botao->setAutoDefault(true);  // Enter on the focused button presses it
    botao->setMinimumHeight(32);
    return botao;
}

}  // namespace

// `state` must not be null: the body asks it for its history, spaces and sending object. Members
// are built in the order the header declares them, and m_linhaDaLeitura has to come before the
// progress bar and "Cancelar", which take it as their parent.
PainelDeVagas::PainelDeVagas(GerenciamentoDeReservaState* state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_mudancas(new QLabel(this)),
      m_falhaAutomatica(new QLabel(this)),
      m_ocupacao(new QLabel(this)),
      m_selecionadas(new QLabel(this)),
      m_editarSelecionadas(novoBotao(QStringLiteral("Editar selecionadas"), QStringLiteral("editarSelecionadasButton"), this)),
      m_exportar(novoBotao(QStringLiteral("Exportar CSV"), QStringLiteral("exportarCsvButton"), this)),
      m_exportarPlanilha(novoBotao(QStringLiteral("Exportar planilha"), QStringLiteral("exportarPlanilhaButton"), this)),
      m_importar(novoBotao(QStringLiteral("Importar planilha"), QStringLiteral("importarPlanilhaButton"), this)),
      m_leitura(new LeituraDePlanilha(this)),
      m_linhaDaLeitura(new QWidget(this)),
      m_barraDaLeitura(new QProgressBar(m_linhaDaLeitura)),
      m_cancelarLeitura(novoBotao(QStringLiteral("Cancelar"), QStringLiteral("cancelarLeituraButton"), m_linhaDaLeitura)),
      m_pendentes(new QLabel(this)),
      m_desfazer(novoBotao(QStringLiteral("Desfazer"), QStringLiteral("desfazerButton"), this)),
      m_refazer(novoBotao(QStringLiteral("Refazer"), QStringLiteral("refazerButton"), this)),
      m_descartar(novoBotao(QStringLiteral("Descartar alterações"), QStringLiteral("descartarAlteracoesButton"), this)) {
    setObjectName(QStringLiteral("painelDeVagas"));

    m_mudancas->setObjectName(QStringLiteral("mudancasLidas"));
    m_mudancas->setWordWrap(true);
    m_mudancas->hide();
    m_falhaAutomatica->setObjectName(QStringLiteral("falhaDaAtualizacaoAutomatica"));
    m_falhaAutomatica->setWordWrap(true);
    // Plain text shows a failure message literally, even if it holds characters that look like
    // markup.
    m_falhaAutomatica->setTextFormat(Qt::PlainText);
    m_falhaAutomatica->setStyleSheet(QStringLiteral("color: #B00020;"));
    m_falhaAutomatica->hide();
    auto* titulo = new QLabel(QStringLiteral("Ocupação"), this);
    titulo->setObjectName(QStringLiteral("tituloOcupacao"));
    titulo->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(Theme::accentCss()));
    m_ocupacao->setObjectName(QStringLiteral("resumoDeOcupacao"));
    m_ocupacao->setTextFormat(Qt::PlainText);
    m_selecionadas->setObjectName(QStringLiteral("quantidadeSelecionadas"));
    m_selecionadas->setWordWrap(true);
    m_pendentes->setObjectName(QStringLiteral("quantidadePendentes"));
    m_pendentes->setWordWrap(true);

    connect(m_editarSelecionadas, &QPushButton::clicked, this, &PainelDeVagas::editarEmLote);
    connect(m_exportar, &QPushButton::clicked, this, &PainelDeVagas::escolherArquivo);
    connect(m_exportarPlanilha, &QPushButton::clicked, this, &PainelDeVagas::escolherPlanilha);
    connect(m_importar, &QPushButton::clicked, this, &PainelDeVagas::escolherImportacao);
    connect(m_descartar, &QPushButton::clicked, this, &PainelDeVagas::perguntarDescarte);

    // While a file is read: what is going on, how far it got, and the way to stop it.
    auto* textoDaLeitura = new QLabel(QStringLiteral("Lendo planilha…"), m_linhaDaLeitura);
    textoDaLeitura->setObjectName(QStringLiteral("textoDaLeitura"));
    textoDaLeitura->setAccessibleName(textoDaLeitura->text());
    m_barraDaLeitura->setObjectName(QStringLiteral("barraDaLeitura"));
    m_barraDaLeitura->setAccessibleName(QStringLiteral("Leitura da planilha"));
    // The reader's progress goes straight into setValue, so it counts in thousandths: 250 fills a
    // quarter of the bar and 1000 all of it.
    m_barraDaLeitura->setRange(0, 1000);
    m_barraDaLeitura->setTextVisible(false);
    m_linhaDaLeitura->setObjectName(QStringLiteral("linhaDaLeitura"));
    auto* linhaDaLeitura = new QVBoxLayout(m_linhaDaLeitura);
    linhaDaLeitura->setContentsMargins(0, 0, 0, 0);
    linhaDaLeitura->setSpacing(4);
    linhaDaLeitura->addWidget(textoDaLeitura);
    auto* barraECancelar = new QHBoxLayout;
    barraECancelar->setSpacing(8);
    barraECancelar->addWidget(m_barraDaLeitura, 1);
    barraECancelar->addWidget(m_cancelarLeitura);
    linhaDaLeitura->addLayout(barraECancelar);
    m_linhaDaLeitura->hide();
    // The click only asks the reader to stop. The row is hidden by mostrarLeitura, once the reader
    // signals that it is no longer reading.
    connect(m_cancelarLeitura, &QPushButton::clicked, m_leitura, &LeituraDePlanilha::parar);
    connect(m_leitura, &LeituraDePlanilha::lendoAlterado, this, &PainelDeVagas::mostrarLeitura);
    connect(m_leitura, &LeituraDePlanilha::andamentoAlterado, m_barraDaLeitura, &QProgressBar::setValue);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(8);
    coluna->addWidget(m_mudancas);
    coluna->addWidget(m_falhaAutomatica);
    coluna->addWidget(titulo);
    coluna->addWidget(m_ocupacao);
    coluna->addSpacing(12);
    coluna->addWidget(m_selecionadas);
    coluna->addWidget(m_editarSelecionadas);
    auto* exportacoes = new QHBoxLayout;
    exportacoes->setSpacing(8);
    exportacoes->addWidget(m_exportar);
    exportacoes->addWidget(m_exportarPlanilha);
    coluna->addLayout(exportacoes);
    coluna->addWidget(m_importar);
    coluna->addWidget(m_linhaDaLeitura);
    // Takes up the spare height, which keeps the pending count and the history buttons at the
    // bottom however tall the panel is.
    coluna->addStretch(1);
    coluna->addWidget(m_pendentes);
    auto* historico = new QHBoxLayout;
    historico->setSpacing(8);
    historico->addWidget(m_desfazer);
    historico->addWidget(m_refazer);
    coluna->addLayout(historico);
    coluna->addWidget(m_descartar);

    // Each call links one pair, so every pair has to begin with the button that ended the one
    // before; a new button needs both its neighbours relinked. "Cancelar" keeps its place in the
    // chain while its row is hidden, since Tab passes over hidden widgets.
    setTabOrder(m_editarSelecionadas, m_exportar);
    setTabOrder(m_exportar, m_exportarPlanilha);
    setTabOrder(m_exportarPlanilha, m_importar);
    setTabOrder(m_importar, m_cancelarLeitura);
    setTabOrder(m_cancelarLeitura, m_desfazer);
    setTabOrder(m_desfazer, m_refazer);
    setTabOrder(m_refazer, m_descartar);

    // Ctrl+Z and Ctrl+Shift+Z or Ctrl+Y from anywhere on the screen (a text box with the focus
    // takes them for its own typing first), never while a dialog is open.
    HistoricoDeAlteracoes* passos = m_state->historico();
    const QKeySequence desfazer(Qt::CTRL | Qt::Key_Z);
    const QKeySequence refazer(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    const QKeySequence refazerY(Qt::CTRL | Qt::Key_Y);
    Atalho::criar(desfazer, m_desfazer, [passos] { passos->desfazer(); })->setObjectName(QStringLiteral("atalhoDesfazer"));
    Atalho::criar(refazer, m_refazer, [passos] { passos->refazer(); })->setObjectName(QStringLiteral("atalhoRefazer"));
    Atalho::criar(refazerY, m_refazer, [passos] { passos->refazer(); })->setObjectName(QStringLiteral("atalhoRefazerY"));
    // Kept as text because mostrarHistorico puts the keys into the tooltips. Both strings have to
    // be set before its first call at the end of this constructor.
    m_teclasDesfazer = Atalho::texto(desfazer);
    m_teclasRefazer = Atalho::texto(refazer) + QStringLiteral(" ou ") + Atalho::texto(refazerY);
    connect(m_desfazer, &QPushButton::clicked, passos, &HistoricoDeAlteracoes::desfazer);
    connect(m_refazer, &QPushButton::clicked, passos, &HistoricoDeAlteracoes::refazer);
    connect(passos, &HistoricoDeAlteracoes::mudou, this, &PainelDeVagas::mostrarHistorico);

    VagasModel* vagas = m_state->vagas();
    connect(vagas, &VagasModel::resumoAlterado, this, &PainelDeVagas::mostrarResumo);
    connect(vagas, &VagasModel::pendentesAlterados, this, &PainelDeVagas::mostrarPendentes);
    // Whether "Descartar alterações" is enabled depends on the pending count and on a save being
    // under way, so this signal and the one above share a slot.
    connect(m_state->envio(), &EnvioDeAlteracoes::enviandoAlterado, this, &PainelDeVagas::mostrarPendentes);
    connect(vagas, &VagasModel::leituraAplicada, this, &PainelDeVagas::mostrarMudancasLidas);

    // A fresh load of a location starts with no changes to tell.
    connect(vagas, &QAbstractItemModel::modelReset, m_mudancas, &QWidget::hide);
    connect(m_state, &GerenciamentoDeReservaState::leituraAutomaticaFalhou, this, [this](const QString& texto) {
        m_falhaAutomatica->setText(texto);
        m_falhaAutomatica->setAccessibleName(texto);
        // A null text means there is no failure to show and hides the label. The test is for null,
        // not for empty: an empty string that is not null would leave the label visible.
        m_falhaAutomatica->setVisible(!texto.isNull());
    });
    // The signals only tell of later changes, so the first texts and button states are set by
    // hand. The selection starts at 0 because there is no grid until setLista.
    mostrarResumo();
    mostrarPendentes();
    mostrarHistorico();
    mostrarSelecao(0);
}

void PainelDeVagas::mostrarHistorico() {
    const HistoricoDeAlteracoes* passos = m_state->historico();
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls, a "%2" inside the step's own text would be taken for the place of the keys.
    const QString desfazer = QStringLiteral("%1 (%2)").arg(passos->textoDesfazer(), m_teclasDesfazer);
    const QString refazer = QStringLiteral("%1 (%2)").arg(passos->textoRefazer(), m_teclasRefazer);
    m_desfazer->setToolTip(desfazer);
    m_desfazer->setAccessibleDescription(desfazer);
    m_desfazer->setEnabled(passos->podeDesfazer());
    m_refazer->setToolTip(refazer);
    m_refazer->setAccessibleDescription(refazer);
    m_refazer->setEnabled(passos->podeRefazer());
}

// `lista` must not be null. The grid may already have a selection when it is handed over, so the
// count is read once here instead of waiting for the next selecaoAlterada.
void PainelDeVagas::setLista(ListaDeVagas* lista) {
    m_lista = lista;
    connect(m_lista, &ListaDeVagas::selecaoAlterada, this, &PainelDeVagas::mostrarSelecao);
    mostrarSelecao(static_cast<int>(m_lista->vagasSelecionadas().size()));
}

// Runs after a reading is applied to the spaces already shown. Zero has a sentence of its own, so
// the administrator can tell that a reading took place and found nothing. The label then stays
// until the next reading rewrites it or a model reset hides it.
void PainelDeVagas::mostrarMudancasLidas() {
    const int quantas = m_state->vagas()->alteradas();
    const QString texto = quantas == 0 ? QStringLiteral("Nenhuma vaga mudou desde a última leitura")
                                       : Plural::frase(quantas, QStringLiteral("%n vaga mudou desde a última leitura"),
                                                       QStringLiteral("%n vagas mudaram desde a última leitura"));
    m_mudancas->setText(texto);
    m_mudancas->setAccessibleName(texto);
    m_mudancas->show();
}

void PainelDeVagas::mostrarResumo() {
    // No counts while no spaces are loaded (a load under way, or failed).
    if (!m_state->vagas()->carregado()) {
        m_ocupacao->setText(QStringLiteral("Nenhuma vaga carregada"));
        m_ocupacao->setAccessibleName(m_ocupacao->text());
        return;
    }
    using Kind = ParkingSpaceKind::Kind;
    const ResumoDeOcupacao& resumo = m_state->vagas()->resumo();
    const QString total = Plural::frase(resumo.total(), QStringLiteral("Total: %n vaga"), QStringLiteral("Total: %n vagas"));
    // The arg call belongs to the second literal alone, so the text of `total` is not searched for
    // places. This literal ends in a line break and each kind below starts with one, which leaves
    // an empty line between the totals and the kinds.
    QString texto = total + QStringLiteral("\nLivres: %1\nOcupadas: %2\n")
                                .arg(Plural::numero(resumo.livres()), Plural::numero(resumo.ocupadas()));
    // The order of this list is the order on the screen. A kind left out of it would still count
    // in the total but have no line of its own.
    for (const Kind kind : {Kind::Electric, Kind::Combustion, Kind::Pcd, Kind::Other}) {
        texto += u'\n' + ParkingSpaceKind::listLabel(kind) + QStringLiteral(": ") + Plural::numero(resumo.porTipo(kind));
    }
    m_ocupacao->setText(texto);
    m_ocupacao->setAccessibleName(QString(texto).replace(u'\n', QStringLiteral(", ")));
}

void PainelDeVagas::mostrarPendentes() {
    const int quantas = m_state->quantidadePendente();
    const QString texto = quantas == 0 ? QStringLiteral("Nenhuma alteração pendente")
                                       : Plural::frase(quantas, QStringLiteral("%n alteração pendente"),
                                                       QStringLiteral("%n alterações pendentes"));
    m_pendentes->setText(texto);
    m_pendentes->setAccessibleName(texto);
    // Discarding is closed while a save is under way, even with edits pending. perguntarDescarte
    // tests the same two conditions, so change them together.
    m_descartar->setEnabled(quantas > 0 && !m_state->salvando());
}

// With nothing selected, the text explains how to select instead of showing a zero, and "Editar
// selecionadas" is disabled. editarEmLote still checks for an empty selection itself.
void PainelDeVagas::mostrarSelecao(int quantidade) {
    const QString texto = quantidade == 0 ? QStringLiteral("Nenhuma vaga selecionada (Ctrl+clique, Shift+clique)")
                                          : Plural::frase(quantidade, QStringLiteral("%n vaga selecionada"),
                                                          QStringLiteral("%n vagas selecionadas"));
    m_selecionadas->setText(texto);
    m_selecionadas->setAccessibleName(texto);
    m_editarSelecionadas->setEnabled(quantidade > 0);
}

// Asks first and discards only from the callback of the "Descartar" answer. The number in the
// question is the one counted when it opens.
void PainelDeVagas::perguntarDescarte() {
    const int quantas = m_state->quantidadePendente();
    if (quantas == 0 || m_state->salvando()) {
        return;
    }
    const QString quantasAlteracoes =
        Plural::frase(quantas, QStringLiteral("%n alteração pendente"), QStringLiteral("%n alterações pendentes"));
    Pergunta::abrir(this, QMessageBox::Question, QStringLiteral("Descartar alterações"),
                    QStringLiteral("Descartar %1? Nada será enviado e as vagas voltam aos últimos valores aceitos "
                                   "pela API.")
                        .arg(quantasAlteracoes),
                    QStringLiteral("descartarPergunta"),
                    {QStringLiteral("Descartar"), QStringLiteral("confirmarDescarteButton")},
                    {QStringLiteral("Manter"), QStringLiteral("manterAlteracoesButton")},
                    [this] { descartarSemPerguntar(); });
}

void PainelDeVagas::descartarSemPerguntar() {
    m_state->descartarAlteracoes();
}

// An empty name means the file dialog was cancelled: nothing is written and no message appears.
// escolherPlanilha follows the same path for the workbook.
void PainelDeVagas::escolherArquivo() {
    if (const QString arquivo = perguntarOndeGravar(QStringLiteral("Exportar CSV"), QStringLiteral("vagas.csv"),
                                                    QStringLiteral("Arquivos CSV (*.csv)"));
        !arquivo.isEmpty()) {
        exportarPara(arquivo);
    }
}

void PainelDeVagas::escolherPlanilha() {
    if (const QString arquivo = perguntarOndeGravar(QStringLiteral("Exportar planilha"), QStringLiteral("vagas.xlsx"),
                                                    QStringLiteral("Planilhas do Excel (*.xlsx)"));
        !arquivo.isEmpty()) {
        exportarPlanilhaPara(arquivo);
    }
}

// Waits until the dialog is closed and gives back an empty string on cancel. The name is joined to
// the home folder, so "vagas.csv" is offered as that file inside it. The top window is the parent,
// which makes the dialog belong to the whole window and not to this panel.
QString PainelDeVagas::perguntarOndeGravar(const QString& titulo, const QString& nome, const QString& filtro) {
    return QFileDialog::getSaveFileName(window(), titulo, QDir::home().filePath(nome), filtro);
}

// Both exports end here. A null `falha` means success, so a caller must pass a default QString and
// not an empty literal. The result does not depend on the message: where no bar is found, nothing
// is shown but the caller still learns the outcome.
bool PainelDeVagas::anunciarExportacao(const QString& arquivo, const QString& falha) {
    // Counts the rows left by the filter, not all the spaces of the location.
    const int quantas = m_state->visiveis()->rowCount();
    if (MessageBar* barra = MessageBar::of(this)) {
        barra->show(falha.isNull() ? Plural::frase(quantas, QStringLiteral("%n vaga exportada para %1"),
                                                   QStringLiteral("%n vagas exportadas para %1"))
                                         .arg(arquivo)
                                   : falha);
    }
    return falha.isNull();
}

bool PainelDeVagas::exportarPlanilhaPara(const QString& arquivo) {
    QString falha;
    try {
        // A failure arrives as an exception. It is turned into text here, so it does not escape
        // into the Qt event loop that called the slot. caughtFailureText takes no argument and has
        // to stay inside the handler, while the exception is still the current one.
        m_state->exportarPlanilha(arquivo);
    } catch (...) {
        falha = caughtFailureText();  // whole: it names the file where the file is the cause
    }
    return anunciarExportacao(arquivo, falha);
}

void PainelDeVagas::escolherImportacao() {
    // One reading at a time. The button is disabled during a reading as well, but this check comes
    // before the file dialog opens.
    if (m_leitura->lendo()) {
        return;
    }
    const QString arquivo = QFileDialog::getOpenFileName(
        window(), QStringLiteral("Importar planilha"), QDir::homePath(),
        QStringLiteral("Planilhas (*.xlsx *.xlsm *.csv);;Planilhas do Excel (*.xlsx *.xlsm);;Planilhas em CSV (*.csv)"));
    if (!arquivo.isEmpty()) {
        // The returned task is dropped: a QCoro::Task starts at once and runs on without its
        // handle, so this slot returns while the file is still being read.
        importarDe(arquivo);
    }
}

void PainelDeVagas::mostrarLeitura(bool lendo) {
    // The focus has to be looked up before the row is hidden or the button disabled, because Qt
    // moves it away from a widget that can no longer hold it. For the same reason it is given to
    // the other button only after that one is visible and enabled.
    const bool tinhaOFoco = lendo ? m_importar->hasFocus() : m_cancelarLeitura->hasFocus();
    m_barraDaLeitura->setValue(0);
    m_linhaDaLeitura->setVisible(lendo);
    m_importar->setEnabled(!lendo);
    // The keyboard stays where the administrator is: on "Cancelar" while the file is read.
    if (tinhaOFoco) {
        (lendo ? m_cancelarLeitura : m_importar)->setFocus(Qt::OtherFocusReason);
    }
}

// `arquivo` is taken by value because the coroutine outlives its caller: a reference to the local
// string in escolherImportacao would dangle after the first co_await.
QCoro::Task<void> PainelDeVagas::importarDe(QString arquivo) {
    // The panel can be destroyed while the file is read. After the co_await, no member may be
    // touched until this pointer has been checked.
    const QPointer<PainelDeVagas> vivo(this);
    ImportacaoDeVagas::Resultado resultado;
    try {
        // The spaces as they are shown (with their last pending edits) are what a row changes.
        const QList<ParkingSpaceModel> vagas = m_state->vagas()->mostradas();
        resultado = co_await m_leitura->ler(arquivo, vagas);
    } catch (...) {
        // A failed reading becomes a result that carries only the refusal text, so the preview
        // dialog shows it like any other refusal. The handler uses locals only, since the panel
        // may be gone by now.
        resultado = ImportacaoDeVagas::Resultado();
        resultado.recusaDoArquivo = caughtFailureText();
    }
    // A cancelled reading ends without a preview or a message.
    if (!vivo || resultado.cancelado) {
        co_return;
    }
    // The callback runs when the preview is confirmed, and so guards the state with its own
    // pointer. It does not need the panel.
    const QPointer<GerenciamentoDeReservaState> state(m_state);
    PreviaDeImportacaoDialog::abrir(this, resultado, [state](const QList<ParkingSpaceModel>& edicoes) {
        if (state) {
            state->aplicarImportacao(edicoes);
        }
    });
}

// QSaveFile writes to a temporary file and puts it in place of `arquivo` only on commit, so a
// failed export leaves an earlier file as it was.
bool PainelDeVagas::exportarPara(const QString& arquivo) {
    QSaveFile saida(arquivo);
    const QByteArray csv = m_state->exportarCsv();
    // The chain stops at the first step that fails. If only 300 of 500 bytes were written, the
    // sizes differ, commit is not called and the temporary file is dropped with `saida`.
    const bool escreveu = saida.open(QIODevice::WriteOnly) && saida.write(csv) == csv.size() && saida.commit();
    return anunciarExportacao(arquivo, escreveu ? QString()
                                                : QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, saida.errorString()));
}

// Does nothing before setLista has been called or while the selection is empty. The ids are copied
// into the callback, so the edit reaches the spaces that were selected when the dialog opened,
// whatever is selected later.
void PainelDeVagas::editarEmLote() {
    if (!m_lista) {
        return;
    }
    // By id: the list may be loaded again, or filtered otherwise, while the dialog is open.
    QStringList ids;
    QStringList tipos;
    for (const QModelIndex& celula : m_lista->vagasSelecionadas()) {
        ids.append(celula.data(VagasModel::IdRole).toString());
        tipos.append(celula.data(VagasModel::TipoRole).toString());
    }
    if (ids.isEmpty()) {
        return;
    }
    const QPointer<GerenciamentoDeReservaState> state(m_state);
    auto* dialogo = EditarSelecionadasDialog::abrir(this, static_cast<int>(ids.size()), [state, ids](EdicaoEmLote edicao) {
        if (state) {
            state->editarEmLote(ids, edicao);
        }
    });
    // The kinds were gathered in the same loop as the ids, one for each selected space with
    // repeats kept, and are handed over once the dialog exists.
    dialogo->avisarTiposOutros(tipos);
}
