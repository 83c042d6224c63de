/*
 * Collects one change for many spaces and hands it to a callback. Each control change runs
 * atualizar, which validates the floor and enables "Aplicar" from what edicao() reads out of the
 * controls, so the controls are the only state. confirmar reads the same edicao() again, passes it
 * on and closes. avisarTiposOutros is an optional extra step after construction that adds an
 * explanatory line to the form.
 */
#include "widgets/EditarSelecionadasDialog.h"

#include "core/Plural.h"
#include "models/ParkingSpaceKind.h"
#include "widgets/EditarVagaDialog.h"
#include "widgets/LinhaDeBotoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditarSelecionadasDialog* EditarSelecionadasDialog::abrir(QWidget* parent, int quantidade,
                                                          std::function<void(EdicaoEmLote)> onAplicar) {
    // parent must not be null. The dialog belongs to its window, so it covers the whole window
    // even when parent is a small widget inside it.
    auto* dialog = new EditarSelecionadasDialog(quantidade, std::move(onAplicar), parent->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the result arrives through onAplicar. The returned pointer must
    // not be used after the dialog closes, because closing deletes it.
    dialog->open();
    dialog->m_tipo->setFocus(Qt::PopupFocusReason);
    return dialog;
}

EditarSelecionadasDialog::EditarSelecionadasDialog(int quantidade, std::function<void(EdicaoEmLote)> onAplicar,
                                                   QWidget* parent)
    : QDialog(parent),
      m_onAplicar(std::move(onAplicar)),
      m_tipo(new QComboBox(this)),
      m_ocupacao(new QComboBox(this)),
      m_alterarAndar(new QCheckBox(QStringLiteral("Alterar o andar"), this)),
      m_andar(new QLineEdit(this)),
      m_dica(new QLabel(QStringLiteral("Informe um número inteiro"), this)),
      m_cancelar(new QPushButton(QStringLiteral("Cancelar"), this)),
      m_aplicar(new QPushButton(QStringLiteral("Aplicar"), this)) {
    setObjectName(QStringLiteral("editarSelecionadasDialog"));
    setWindowTitle(QStringLiteral("Editar selecionadas"));
    setAccessibleName(QStringLiteral("Editar selecionadas"));
    setModal(true);

    auto* titulo = new QLabel(
        Plural::frase(quantidade, QStringLiteral("%n vaga selecionada"), QStringLiteral("%n vagas selecionadas")), this);
    titulo->setObjectName(QStringLiteral("tituloEditarSelecionadas"));
    titulo->setStyleSheet(QStringLiteral("font-size: 18px;"));
    auto* explicacao = new QLabel(QStringLiteral("O que ficar em \"Manter\" continua como está em cada vaga."), this);
    explicacao->setWordWrap(true);

    m_tipo->setObjectName(QStringLiteral("tipoEmLoteCombo"));
    m_tipo->setAccessibleName(QStringLiteral("Tipo"));
    // "Manter" has to stay at index 0 in both lists: edicao() takes index 0 as no change.
    m_tipo->addItem(QStringLiteral("Manter"));
    m_tipo->addItems(ParkingSpaceKind::choosableKinds());

    m_ocupacao->setObjectName(QStringLiteral("ocupacaoEmLoteCombo"));
    m_ocupacao->setAccessibleName(QStringLiteral("Ocupação"));
    // The order matters: edicao() reads index 1 as free and index 2 as occupied.
    m_ocupacao->addItems({QStringLiteral("Manter"), QStringLiteral("Livre"), QStringLiteral("Ocupada")});

    m_alterarAndar->setObjectName(QStringLiteral("alterarAndarCheck"));
    m_alterarAndar->setAccessibleName(QStringLiteral("Alterar o andar"));
    m_andar->setObjectName(QStringLiteral("andarEmLoteInput"));
    m_andar->setAccessibleName(QStringLiteral("Andar"));
    m_andar->setPlaceholderText(QStringLiteral("Andar"));
    m_andar->setText(QStringLiteral("0"));
    // Matches the unticked box; atualizar enables the field when the box is ticked.
    m_andar->setEnabled(false);
    m_dica->setObjectName(QStringLiteral("dicaDoAndarEmLote"));
    m_dica->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    m_dica->hide();
    connect(m_alterarAndar, &QCheckBox::toggled, this, &EditarSelecionadasDialog::atualizar);
    connect(m_andar, &QLineEdit::textChanged, this, &EditarSelecionadasDialog::atualizar);
    connect(m_tipo, &QComboBox::currentIndexChanged, this, &EditarSelecionadasDialog::atualizar);
    connect(m_ocupacao, &QComboBox::currentIndexChanged, this, &EditarSelecionadasDialog::atualizar);

    m_cancelar->setObjectName(QStringLiteral("cancelarEmLoteButton"));
    m_cancelar->setAccessibleName(QStringLiteral("Cancelar"));
    // Keeps "Cancelar" from taking over the default role from "Aplicar" when it gets the focus.
    m_cancelar->setAutoDefault(false);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    m_aplicar->setObjectName(QStringLiteral("aplicarEmLoteButton"));
    m_aplicar->setAccessibleName(QStringLiteral("Aplicar"));
    m_aplicar->setDefault(true);
    connect(m_aplicar, &QPushButton::clicked, this, &EditarSelecionadasDialog::confirmar);
    // Sets the starting state: everything is on "Manter" and the floor is unticked, so "Aplicar"
    // begins disabled.
    atualizar();

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Tipo"), m_tipo);
    campos->addRow(QStringLiteral("Ocupação"), m_ocupacao);
    campos->addRow(m_alterarAndar, m_andar);
    campos->addRow(QString(), m_dica);

    auto* botoes = new LinhaDeBotoes(12, this);
    botoes->addButton(m_cancelar, QDialogButtonBox::RejectRole);
    botoes->addButton(m_aplicar, QDialogButtonBox::AcceptRole);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(24, 20, 24, 16);
    coluna->setSpacing(12);
    coluna->addWidget(titulo);
    coluna->addWidget(explicacao);
    coluna->addLayout(campos);
    coluna->addWidget(botoes);

    setTabOrder(m_tipo, m_ocupacao);
    setTabOrder(m_ocupacao, m_alterarAndar);
    setTabOrder(m_alterarAndar, m_andar);
    setTabOrder(m_andar, m_cancelar);
    setTabOrder(m_cancelar, m_aplicar);
    setMinimumWidth(360);
}

// Fills in just the fields that change and leaves the others as a new EdicaoEmLote has them. With
// the kind on "Manter", the occupancy on "Ocupada" and the floor unticked, only ocupada is set, to
// true.
EdicaoEmLote EditarSelecionadasDialog::edicao() const {
    EdicaoEmLote edicao;
    if (m_tipo->currentIndex() > 0) {
        edicao.tipo = m_tipo->currentText();
    }
    if (m_ocupacao->currentIndex() > 0) {
        edicao.ocupada = m_ocupacao->currentIndex() == 2;
    }
    if (m_alterarAndar->isChecked()) {
        // lerAndar may give no value for the text. atualizar disables "Aplicar" in that case, so
        // confirmar does not hand on such a result.
        edicao.andar = EditarVagaDialog::lerAndar(m_andar->text());
    }
    return edicao;
}

void EditarSelecionadasDialog::avisarTiposOutros(const QStringList& tiposDasVagas) {
    QStringList outros;
    for (const QString& tipo : tiposDasVagas) {
        // Keeps each unlisted kind once, in order of first appearance, however many spaces share
        // it.
        if (!ParkingSpaceKind::choosableKinds().contains(tipo) && !outros.contains(tipo)) {
            outros.append(tipo);
        }
    }
    // The line is added at most once: a later call finds it by its object name and returns, even
    // if its kinds differ.
    if (outros.isEmpty() || findChild<QLabel*>(QStringLiteral("avisoTiposOutros"))) {
        return;
    }
    QStringList citados;
    for (const QString& tipo : outros) {
        citados.append(QLatin1Char('"') + tipo + QLatin1Char('"'));
    }
    // The last kind is joined with "e" and the earlier ones with commas: three kinds read "A", "B"
    // e "C". Both texts go into a single arg() call, so a kind that itself contains "%2" is not
    // replaced.
    const QString texto =
        citados.size() == 1
            ? QStringLiteral("A API recebe o tipo %1 como \"Outros\" (código 2).").arg(citados.first())
            : QStringLiteral("A API recebe os tipos %1 e %2 como \"Outros\" (código 2).")
                  .arg(citados.mid(0, citados.size() - 1).join(QStringLiteral(", ")), citados.last());
    auto* aviso = new QLabel(texto, this);
    aviso->setObjectName(QStringLiteral("avisoTiposOutros"));
    aviso->setAccessibleName(texto);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("color: #616161;"));
    // The constructor keeps no member for the form layout, so it is looked up among the dialog's
    // children. A second QFormLayout in the dialog could make this find the wrong one.
    auto* campos = findChild<QFormLayout*>();
    // Row 0 is the kind list, so row 1 puts the line directly under it and moves the occupancy and
    // floor rows down.
    campos->insertRow(1, QString(), aviso);
    // The connection below reacts only to later changes, so the current choice is applied here.
    aviso->setVisible(m_tipo->currentIndex() == 0);
    // A kind chosen for all of them replaces theirs.
    connect(m_tipo, &QComboBox::currentIndexChanged, aviso,
            [aviso](int index) { aviso->setVisible(index == 0); });
}

void EditarSelecionadasDialog::atualizar() {
    m_andar->setEnabled(m_alterarAndar->isChecked());
    // While the box is unticked the floor text is ignored, so leftover invalid text neither shows
    // the hint nor blocks "Aplicar".
    const bool valido = !m_alterarAndar->isChecked() || EditarVagaDialog::lerAndar(m_andar->text()).has_value();
    m_dica->setVisible(!valido);
    // Gives screen readers the same hint on the field itself, and clears it once the floor is
    // valid.
    m_andar->setAccessibleDescription(valido ? QString() : m_dica->text());
    // Nothing to apply while every field keeps the spaces' own values.
    m_aplicar->setEnabled(valido && !edicao().vazia());
}

void EditarSelecionadasDialog::confirmar() {
    if (!m_aplicar->isEnabled()) {
        return;
    }
    // Calling an empty std::function would throw, so a dialog created without a callback simply
    // closes.
    if (m_onAplicar) {
        // Runs before accept(), so the callback is called while the dialog is still open.
        m_onAplicar(edicao());
    }
    accept();
}
