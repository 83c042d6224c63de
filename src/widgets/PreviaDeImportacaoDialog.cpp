/*
 * Shows the outcome of an import that has already been computed and lets the user accept or drop
 * its edits. The constructor lays out a summary, a list of details and the buttons, in one form
 * for a file that was read and another for a file refused as a whole. Nothing is changed here:
 * "Aplicar" hands the edits to the callback given to `abrir` and closes the dialog, while
 * cancelling closes it without calling anything.
 */
#include "widgets/PreviaDeImportacaoDialog.h"

#include "core/Plural.h"
#include "widgets/LinhaDeBotoes.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Returns at once, with a pointer that is good only until the dialog closes. `parent` must not be
// null and serves just to find its window, so whatever `onAplicar` captures has to last as long as
// the dialog, not just as long as `parent`.
PreviaDeImportacaoDialog* PreviaDeImportacaoDialog::abrir(QWidget* parent,
                                                          const ImportacaoDeVagas::Resultado& resultado,
                                                          OnAplicar onAplicar) {
    auto* dialog = new PreviaDeImportacaoDialog(resultado, std::move(onAplicar), parent->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// The first count is of spaces and the other two are of rows, so the three need not add up to the
// rows of the file. Counts of 1, 12 and 2 give "1 vaga muda, 12 linhas sem mudança, 2 recusadas".
QString PreviaDeImportacaoDialog::resumo(const ImportacaoDeVagas::Resultado& resultado) {
    return Plural::frase(resultado.vagasQueMudam, QStringLiteral("%n vaga muda"),
                         QStringLiteral("%n vagas mudam")) +
           QStringLiteral(", ") +
           Plural::frase(resultado.linhasSemMudanca, QStringLiteral("%n linha sem mudança"),
                         QStringLiteral("%n linhas sem mudança")) +
           QStringLiteral(", ") +
           Plural::frase(resultado.linhasRecusadas, QStringLiteral("%n recusada"),
                         QStringLiteral("%n recusadas"));
}

PreviaDeImportacaoDialog::PreviaDeImportacaoDialog(const ImportacaoDeVagas::Resultado& resultado,
                                                   OnAplicar onAplicar, QWidget* parent)
    : QDialog(parent),
      m_edicoes(resultado.edicoes),
      m_onAplicar(std::move(onAplicar)),
      m_resumo(new QLabel(this)),
      m_detalhes(new QListWidget(this)),
      m_cancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      m_aplicar(new QPushButton(QStringLiteral("Aplicar"), this)) {
    setObjectName(QStringLiteral("previaDeImportacaoDialog"));
    setWindowTitle(QStringLiteral("Importar planilha"));
    setAccessibleName(QStringLiteral("Importar planilha"));
    setModal(true);

    // This one answer picks the summary text, the explanation's visibility and the set of buttons,
    // so the three agree.
    const bool lido = resultado.lido();
    mostrarResumo(lido ? resumo(resultado)
                       : QStringLiteral("Arquivo recusado: ") + resultado.recusaDoArquivo);
    listarDetalhes(resultado);
    auto* explicacao = new QLabel(
        QStringLiteral("Nada é enviado ao aplicar: as mudanças ficam pendentes até \"Salvar Alterações\". "
                       "A importação não muda nomes de vagas."),
        this);
    explicacao->setObjectName(QStringLiteral("explicacaoDaImportacao"));
    explicacao->setAccessibleName(explicacao->text());
    explicacao->setWordWrap(true);
    explicacao->setVisible(lido);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(24, 20, 24, 16);
    coluna->setSpacing(12);
    coluna->addWidget(m_resumo);
    coluna->addWidget(explicacao);
    coluna->addWidget(m_detalhes, 1);
    // The list and the buttons have to be set up before the focus is chosen below, which depends
    // on the list's count and on whether "Aplicar" is enabled.
    coluna->addWidget(criarBotoes(lido));

    setTabOrder(m_detalhes, m_cancelar);
    setTabOrder(m_cancelar, m_aplicar);
    // Focus starts on what the administrator most likely wants: the list to read, else the
    // button that acts.
    if (m_detalhes->count() > 0) {
        m_detalhes->setFocus(Qt::OtherFocusReason);
    } else if (m_aplicar->isEnabled()) {
        m_aplicar->setFocus(Qt::OtherFocusReason);
    } else {
        m_cancelar->setFocus(Qt::OtherFocusReason);
    }
    setMinimumWidth(480);
}

void PreviaDeImportacaoDialog::mostrarResumo(const QString& texto) {
    m_resumo->setObjectName(QStringLiteral("resumoDaImportacao"));
    m_resumo->setText(texto);
    m_resumo->setAccessibleName(texto);
    m_resumo->setWordWrap(true);
    m_resumo->setStyleSheet(QStringLiteral("font-size: 16px;"));
    // As the description of the dialog itself, the summary is available to assistive tools even
    // though the focus starts elsewhere.
    setAccessibleDescription(texto);
}

// The refused rows, then the ignored name changes; the list is hidden when both are empty.
void PreviaDeImportacaoDialog::listarDetalhes(const ImportacaoDeVagas::Resultado& resultado) {
    m_detalhes->setObjectName(QStringLiteral("detalhesDaImportacao"));
    m_detalhes->setAccessibleName(QStringLiteral("Linhas recusadas e nomes ignorados"));
    m_detalhes->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view may measure one item and use its size for the rest, which relies on the rows having
    // the same height.
    m_detalhes->setUniformItemSizes(true);
    // The import keeps the first texts of each list and counts them all.
    const auto listar = [this](const QStringList& linhas, qsizetype todas, const QString& umaMais,
                               const QString& variasMais) {
        m_detalhes->addItems(linhas);
        // The closing line appears only when texts were left out: with 50 texts kept out of 73
        // refused rows, it counts the other 23.
        if (todas > linhas.size()) {
            m_detalhes->addItem(Plural::frase(todas - linhas.size(), umaMais, variasMais));
        }
    };
    listar(resultado.recusas, resultado.linhasRecusadas, QStringLiteral("… e mais %n linha recusada"),
           QStringLiteral("… e mais %n linhas recusadas"));
    listar(resultado.nomesIgnorados, resultado.linhasComNomeIgnorado,
           QStringLiteral("… e mais %n nome ignorado"), QStringLiteral("… e mais %n nomes ignorados"));
    m_detalhes->setVisible(m_detalhes->count() > 0);
    if (m_detalhes->count() > 0) {
        // Gives the arrow keys a row to start from when the list takes the focus.
        m_detalhes->setCurrentRow(0);
    }
}

// "Cancelar" and "Aplicar"; a file refused as a whole has only "Fechar".
QDialogButtonBox* PreviaDeImportacaoDialog::criarBotoes(bool lido) {
    m_cancelar->setObjectName(QStringLiteral("cancelarImportacaoButton"));
    // Keeps this button from becoming the default merely by taking the focus; the default is set
    // explicitly below.
    m_cancelar->setAutoDefault(false);
    if (!lido) {
        m_cancelar->setText(QStringLiteral("Fechar"));
    }
    m_cancelar->setAccessibleName(m_cancelar->text());
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    m_aplicar->setObjectName(QStringLiteral("aplicarImportacaoButton"));
    m_aplicar->setAccessibleName(QStringLiteral("Aplicar"));
    m_aplicar->setEnabled(!m_edicoes.isEmpty());
    m_aplicar->setVisible(lido);
    // Exactly one of the two buttons is the default. When a file was read but changes nothing,
    // "Aplicar" is shown disabled and "Cancelar" is the default instead.
    m_aplicar->setDefault(m_aplicar->isEnabled());
    m_cancelar->setDefault(!m_aplicar->isEnabled());
    connect(m_aplicar, &QPushButton::clicked, this, &PreviaDeImportacaoDialog::aplicar);

    auto* botoes = new LinhaDeBotoes(12, this);
    botoes->addButton(m_cancelar, QDialogButtonBox::RejectRole);
    // The row shows every button it holds: a refused file keeps "Aplicar" out of it.
    if (lido) {
        botoes->addButton(m_aplicar, QDialogButtonBox::AcceptRole);
    }
    return botoes;
}

// The check repeats the button's own state for calls that do not come from a click. The edits are
// handed over before `accept`, because closing the dialog also leads to its deletion.
void PreviaDeImportacaoDialog::aplicar() {
    if (!m_aplicar->isEnabled()) {
        return;
    }
    if (m_onAplicar) {
        m_onAplicar(m_edicoes);
    }
    accept();
}
