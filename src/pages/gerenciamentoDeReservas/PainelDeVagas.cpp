#include "pages/gerenciamentoDeReservas/PainelDeVagas.h"

#include "app/MessageBar.h"
#include "app/Theme.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "widgets/EditarSelecionadasDialog.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/SelecaoDeVagas.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

QPushButton* novoBotao(const QString& texto, const QString& nome, QWidget* parent) {
    auto* botao = new QPushButton(texto, parent);
    botao->setObjectName(nome);
    botao->setAccessibleName(texto);
    botao->setAutoDefault(true);  // Enter on the focused button presses it
    botao->setMinimumHeight(32);
    return botao;
}

}  // namespace

PainelDeVagas::PainelDeVagas(GerenciamentoDeReservaState* state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_ocupacao(new QLabel(this)),
      m_selecionadas(new QLabel(this)),
      m_editarSelecionadas(novoBotao(QStringLiteral("Editar selecionadas"), QStringLiteral("editarSelecionadasButton"), this)),
      m_exportar(novoBotao(QStringLiteral("Exportar CSV"), QStringLiteral("exportarCsvButton"), this)),
      m_pendentes(new QLabel(this)),
      m_descartar(novoBotao(QStringLiteral("Descartar alterações"), QStringLiteral("descartarAlteracoesButton"), this)) {
    setObjectName(QStringLiteral("painelDeVagas"));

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
    connect(m_descartar, &QPushButton::clicked, this, &PainelDeVagas::perguntarDescarte);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(8);
    coluna->addWidget(titulo);
    coluna->addWidget(m_ocupacao);
    coluna->addSpacing(12);
    coluna->addWidget(m_selecionadas);
    coluna->addWidget(m_editarSelecionadas);
    coluna->addWidget(m_exportar);
    coluna->addStretch(1);
    coluna->addWidget(m_pendentes);
    coluna->addWidget(m_descartar);

    setTabOrder(m_editarSelecionadas, m_exportar);
    setTabOrder(m_exportar, m_descartar);

    connect(m_state, &GerenciamentoDeReservaState::resumoAlterado, this, &PainelDeVagas::mostrarResumo);
    connect(m_state, &GerenciamentoDeReservaState::vagasReset, this, &PainelDeVagas::mostrarResumo);
    connect(m_state, &GerenciamentoDeReservaState::changed, this, &PainelDeVagas::mostrarPendentes);
    connect(m_state, &GerenciamentoDeReservaState::pendentesAlterados, this, &PainelDeVagas::mostrarPendentes);
    mostrarResumo();
    mostrarPendentes();
    mostrarSelecao(0);
}

void PainelDeVagas::setLista(ListaDeVagas* lista, SelecaoDeVagas* selecao) {
    m_lista = lista;
    m_selecao = selecao;
    connect(m_selecao, &SelecaoDeVagas::alterada, this, &PainelDeVagas::mostrarSelecao);
    mostrarSelecao(m_selecao->quantidade());
}

void PainelDeVagas::mostrarResumo() {
    const ResumoDeOcupacao& resumo = m_state->resumo();
    const QString texto = QStringLiteral("Total: %1 vagas\nLivres: %2\nOcupadas: %3\n\nElétrico: %4\nCombustão: %5\n"
                                         "Outros (Pcd): %6\nDemais tipos: %7")
                              .arg(resumo.total())
                              .arg(resumo.livres())
                              .arg(resumo.ocupadas())
                              .arg(resumo.porTipo(ResumoDeOcupacao::Eletrico))
                              .arg(resumo.porTipo(ResumoDeOcupacao::Combustao))
                              .arg(resumo.porTipo(ResumoDeOcupacao::Pcd))
                              .arg(resumo.porTipo(ResumoDeOcupacao::Outro));
    m_ocupacao->setText(texto);
    m_ocupacao->setAccessibleName(QString(texto).replace(u'\n', QStringLiteral(", ")));
}

void PainelDeVagas::mostrarPendentes() {
    const int quantas = m_state->quantidadePendente();
    const QString texto = quantas == 0   ? QStringLiteral("Nenhuma alteração pendente")
                          : quantas == 1 ? QStringLiteral("1 alteração pendente")
                                         : QStringLiteral("%1 alterações pendentes").arg(quantas);
    m_pendentes->setText(texto);
    m_pendentes->setAccessibleName(texto);
    m_descartar->setEnabled(quantas > 0 && !m_state->salvando());
}

void PainelDeVagas::mostrarSelecao(int quantidade) {
    const QString texto = quantidade == 0   ? QStringLiteral("Nenhuma vaga selecionada (Ctrl+clique, Shift+clique)")
                          : quantidade == 1 ? QStringLiteral("1 vaga selecionada")
                                            : QStringLiteral("%1 vagas selecionadas").arg(quantidade);
    m_selecionadas->setText(texto);
    m_selecionadas->setAccessibleName(texto);
    m_editarSelecionadas->setEnabled(quantidade > 0);
}

void PainelDeVagas::perguntarDescarte() {
    const int quantas = m_state->quantidadePendente();
    if (quantas == 0 || m_state->salvando()) {
        return;
    }
    auto* pergunta = new QMessageBox(QMessageBox::Question, QStringLiteral("Descartar alterações"),
                                     QStringLiteral("Descartar %1 alterações pendentes? Nada será enviado e as vagas "
                                                    "voltam aos valores carregados.")
                                         .arg(quantas),
                                     QMessageBox::NoButton, window());
    pergunta->setObjectName(QStringLiteral("descartarPergunta"));
    QPushButton* sim = pergunta->addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    sim->setObjectName(QStringLiteral("confirmarDescarteButton"));
    QPushButton* nao = pergunta->addButton(QStringLiteral("Manter"), QMessageBox::RejectRole);
    nao->setObjectName(QStringLiteral("manterAlteracoesButton"));
    pergunta->setDefaultButton(nao);
    pergunta->setAttribute(Qt::WA_DeleteOnClose);
    connect(pergunta, &QMessageBox::buttonClicked, this, [this, sim](QAbstractButton* botao) {
        if (botao == sim) {
            descartarSemPerguntar();
        }
    });
    pergunta->open();
}

void PainelDeVagas::descartarSemPerguntar() {
    m_state->descartarAlteracoes();
    if (m_lista) {
        m_lista->viewport()->update();
    }
}

void PainelDeVagas::escolherArquivo() {
    const QString arquivo = QFileDialog::getSaveFileName(window(), QStringLiteral("Exportar CSV"),
                                                         QDir::home().filePath(QStringLiteral("vagas.csv")),
                                                         QStringLiteral("Arquivos CSV (*.csv)"));
    if (!arquivo.isEmpty()) {
        exportarPara(arquivo);
    }
}

bool PainelDeVagas::exportarPara(const QString& arquivo) {
    QSaveFile saida(arquivo);
    const QByteArray csv = m_state->exportarCsv();
    const bool escreveu = saida.open(QIODevice::WriteOnly) && saida.write(csv) == csv.size() && saida.commit();
    if (MessageBar* barra = MessageBar::of(this)) {
        barra->show(escreveu ? QStringLiteral("%1 vagas exportadas para %2").arg(m_state->quantidadeVisivel()).arg(arquivo)
                             : QStringLiteral("Não foi possível gravar %1: %2").arg(arquivo, saida.errorString()));
    }
    return escreveu;
}

void PainelDeVagas::editarEmLote() {
    if (!m_selecao || !m_lista) {
        return;
    }
    const QList<int> posicoes = m_selecao->posicoes();
    if (posicoes.isEmpty()) {
        return;
    }
    // The list may be loaded again while the dialog is open: each position counts only if it
    // still holds the same space.
    QStringList ids;
    QStringList tipos;
    for (const int p : posicoes) {
        ids.append(m_state->vagas().at(p).id());
        tipos.append(m_state->vagas().at(p).type());
    }
    const QPointer<GerenciamentoDeReservaState> state(m_state);
    const int quantidade = static_cast<int>(posicoes.size());
    auto* dialogo = EditarSelecionadasDialog::abrir(this, quantidade, [state, posicoes, ids](EdicaoEmLote edicao) {
        if (!state) {
            return;
        }
        QList<int> validas;
        for (qsizetype i = 0; i < posicoes.size(); ++i) {
            const int p = posicoes.at(i);
            if (p < state->vagas().size() && state->vagas().at(p).id() == ids.at(i)) {
                validas.append(p);
            }
        }
        state->editarEmLote(validas, edicao);
    });
    dialogo->avisarTiposOutros(tipos);
}
