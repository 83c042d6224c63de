/*
 * Builds a modal layer over a window with a card for editing one space, and reports the outcome
 * through callbacks. The constructor copies the kind, floor and occupancy out of m_vaga, fills the
 * controls from them, and lets signal handlers write later edits back to the copies. confirmar()
 * turns the copies into a new record for m_onSalvar, while the other ways out run through reject()
 * and leave that callback uncalled. avisarTipoOutros() and oferecerResolucao() insert their
 * notices into the card's column, so both depend on the layout the constructor has built.
 */
#include "widgets/EditarVagaDialog.h"

#include "app/Theme.h"
#include "models/NumberText.h"
#include "models/ParkingSpaceKind.h"
#include "widgets/LinhaDeBotoes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Returns with the dialog still open, because open() does not wait for an answer; the caller can
// then add to the card with oferecerResolucao(). The pointer must not be kept past the closing of
// the dialog.
EditarVagaDialog* EditarVagaDialog::abrir(QWidget* anchor, const ParkingSpaceModel& vaga,
                                          std::function<void(ParkingSpaceModel)> onSalvar,
                                          std::function<void()> onDescartar) {
    auto* dialog = new EditarVagaDialog(vaga, std::move(onSalvar), anchor->window(), std::move(onDescartar));
    // deleteLater waits for the event loop, so a click handler that calls reject() still returns
    // through a live dialog.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->open();
    dialog->raise();
    dialog->m_tipoCombo->setFocus(Qt::PopupFocusReason);
    return dialog;
}

// m_vaga is declared, and so initialized, before the working values. They read it rather than the
// parameter, which has been moved from by then.
EditarVagaDialog::EditarVagaDialog(ParkingSpaceModel vaga, std::function<void(ParkingSpaceModel)> onSalvar,
                                   QWidget* window, std::function<void()> onDescartar)
    : QDialog(window),
      m_vaga(std::move(vaga)),
      m_onSalvar(std::move(onSalvar)),
      m_tipo(m_vaga.type()),
      m_andar(m_vaga.floor()),
      m_ocupada(m_vaga.isOccupied()),
      m_cartao(new QFrame(this)),
      m_tipoCombo(new QComboBox(m_cartao)),
      m_andarInput(new QLineEdit(m_cartao)),
      m_dica(new QLabel(QStringLiteral("Informe um número inteiro"), m_cartao)),
      m_ocupadaBox(new QCheckBox(QStringLiteral("Ocupada"), m_cartao)),
      m_cancelar(new QPushButton(QStringLiteral("Cancelar"), m_cartao)),
      m_salvar(new QPushButton(QStringLiteral("Salvar"), m_cartao)) {
    // A layer over the whole window rather than a window of its own: it dims what lies
    // beneath and sees the clicks outside the card, which a separate modal window would
    // never receive.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("editarVagaDialog"));
    setWindowTitle(QStringLiteral("Editar Vaga"));
    setAccessibleName(QStringLiteral("Editar Vaga"));
    setModal(true);
    // A child's geometry is in its parent's coordinates and rect() starts at 0,0, so the layer
    // covers the window exactly. The filter installed next lets eventFilter() repeat this when the
    // window is resized.
    setGeometry(window->rect());
    window->installEventFilter(this);

    m_cartao->setObjectName(QStringLiteral("cartaoEditarVaga"));
    m_cartao->setFixedWidth(320);
    // A focused or invalid input has a border 1 px wider and padding 1 px smaller, so its text
    // stays put: 1 + 6 = 2 + 5. The invalido rule must stay after the :focus rule: they weigh the
    // same, and the later one wins when both match.
    m_cartao->setStyleSheet(QStringLiteral(
        "QFrame#cartaoEditarVaga { background: white; border-radius: 12px; }"
        "QLabel#tituloEditarVaga { font-size: 22px; color: #212121; }"
        "QLineEdit { border: 1px solid #9E9E9E; border-radius: 4px; padding: 6px 8px; font-size: 14px; }"
        "QLineEdit:focus { border: 2px solid %1; padding: 5px 7px; }"
        "QLineEdit[invalido=\"true\"] { border: 2px solid #D32F2F; padding: 5px 7px; }"
        "QLabel#dicaDoAndar { color: #D32F2F; font-size: 12px; }"
        "QPushButton { color: %2; background: transparent; border: 2px solid transparent;"
        " border-radius: 8px; padding: 8px 12px; font-size: 14px; font-weight: 600; }"
        "QPushButton:hover { background: #EEF7F7; }"
        "QPushButton:focus { border-color: %1; }"
        "QPushButton:disabled { color: #BDBDBD; }")
                                .arg(Theme::focusRingCss(), Theme::strongAccentCss()));

    auto* titulo = new QLabel(QStringLiteral("Editar Vaga"), m_cartao);
    titulo->setObjectName(QStringLiteral("tituloEditarVaga"));

    m_tipoCombo->setObjectName(QStringLiteral("tipoCombo"));
    m_tipoCombo->setAccessibleName(QStringLiteral("Tipo da vaga"));
    // On Linux a drop-down list is named by its current item; the description keeps what it is.
    m_tipoCombo->setAccessibleDescription(QStringLiteral("Tipo da vaga"));
    // The placeholder "Andar" in the hint colour, not the toolkit's half-transparent text (4.0:1).
    QPalette paleta = m_tipoCombo->palette();
    paleta.setColor(QPalette::PlaceholderText, Theme::hint());
    m_tipoCombo->setPalette(paleta);
    m_tipoCombo->addItems(ParkingSpaceKind::choosableKinds());
    m_tipoCombo->setPlaceholderText(QStringLiteral("Andar"));
    // A kind outside the list has index -1, which selects nothing and shows the placeholder. This
    // comes before the connect, so that filling the list cannot overwrite m_tipo with an item
    // nobody chose.
    m_tipoCombo->setCurrentIndex(static_cast<int>(ParkingSpaceKind::choosableKinds().indexOf(m_vaga.type())));
    connect(m_tipoCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            m_tipo = m_tipoCombo->itemText(index);
        }
    });

    m_andarInput->setObjectName(QStringLiteral("andarInput"));
    m_andarInput->setAccessibleName(QStringLiteral("Andar"));
    // Set before the connect, so andarAlterado() does not run on opening; m_andarValido already
    // starts as true.
    m_andarInput->setText(QString::number(m_vaga.floor()));
    connect(m_andarInput, &QLineEdit::textChanged, this, &EditarVagaDialog::andarAlterado);

    m_dica->setObjectName(QStringLiteral("dicaDoAndar"));
    QSizePolicy politica = m_dica->sizePolicy();
    // The hidden hint keeps its place, so the card does not change height as it comes and goes.
    politica.setRetainSizeWhenHidden(true);
    m_dica->setSizePolicy(politica);
    m_dica->hide();

    m_ocupadaBox->setObjectName(QStringLiteral("ocupadaCheck"));
    m_ocupadaBox->setAccessibleName(QStringLiteral("Ocupada"));
    m_ocupadaBox->setChecked(m_ocupada);
    connect(m_ocupadaBox, &QCheckBox::toggled, this, [this](bool checked) { m_ocupada = checked; });

    m_cancelar->setObjectName(QStringLiteral("cancelarButton"));
    m_cancelar->setAccessibleName(QStringLiteral("Cancelar"));
    m_cancelar->setCursor(Qt::PointingHandCursor);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);

    m_salvar->setObjectName(QStringLiteral("salvarButton"));
    m_salvar->setAccessibleName(QStringLiteral("Salvar"));
    m_salvar->setCursor(Qt::PointingHandCursor);
    m_salvar->setDefault(true);  // Enter in the floor input confirms
    connect(m_salvar, &QPushButton::clicked, this, &EditarVagaDialog::confirmar);

    auto* botoes = new LinhaDeBotoes(8, m_cartao);
    botoes->addButton(m_cancelar, QDialogButtonBox::RejectRole);
    botoes->addButton(m_salvar, QDialogButtonBox::AcceptRole);

    auto* coluna = new QVBoxLayout(m_cartao);
    coluna->setContentsMargins(24, 20, 24, 16);
    coluna->setSpacing(12);
    coluna->addWidget(titulo);
    coluna->addWidget(m_tipoCombo);
    // A column of its own puts the hint 4 px below the input, against the 12 px between the card's
    // other entries.
    auto* andar = new QVBoxLayout;
    andar->setSpacing(4);
    andar->addWidget(m_andarInput);
    andar->addWidget(m_dica);
    coluna->addLayout(andar);
    coluna->addWidget(m_ocupadaBox);
    if (onDescartar) {
        // Drops every pending edit of this space; it shows again what the API holds.
        m_descartar = new QPushButton(QStringLiteral("Descartar alteração desta vaga"), m_cartao);
        m_descartar->setObjectName(QStringLiteral("descartarAlteracaoDaVagaButton"));
        m_descartar->setAccessibleName(m_descartar->text());
        m_descartar->setCursor(Qt::PointingHandCursor);
        // A push button in a dialog is auto-default and would take over Enter while focused; this
        // leaves Salvar as the default button.
        m_descartar->setAutoDefault(false);
        // The callback moves into the connection, since nothing else in the dialog calls it. It
        // runs before the dialog closes.
        connect(m_descartar, &QPushButton::clicked, this, [this, onDescartar = std::move(onDescartar)] {
            onDescartar();
            reject();
        });
        coluna->addWidget(m_descartar);
    }
    coluna->addSpacing(4);
    coluna->addWidget(botoes);

    auto* camada = new QVBoxLayout(this);
    camada->addWidget(m_cartao, 0, Qt::AlignCenter);

    setTabOrder(m_tipoCombo, m_andarInput);
    setTabOrder(m_andarInput, m_ocupadaBox);
    if (m_descartar) {
        setTabOrder(m_ocupadaBox, m_descartar);
        setTabOrder(m_descartar, m_cancelar);
    } else {
        setTabOrder(m_ocupadaBox, m_cancelar);
    }
    setTabOrder(m_cancelar, m_salvar);
    // Called last, because it looks up the kind list in the finished column.
    avisarTipoOutros();
}

// Each call adds another notice and another pair of buttons, so call it at most once per dialog.
void EditarVagaDialog::oferecerResolucao(const QString& texto, std::function<void()> manter,
                                         std::function<void()> usarApi) {
    auto* aviso = new QLabel(texto, m_cartao);
    aviso->setObjectName(QStringLiteral("avisoDeConflito"));
    aviso->setAccessibleName(texto);
    aviso->setWordWrap(true);
    // The text is shown literally, even if it contains something that looks like markup.
    aviso->setTextFormat(Qt::PlainText);
    aviso->setStyleSheet(QStringLiteral("color: #6A1B9A; font-weight: 600;"));
    // Builds one choice button. Its click runs the action and then rejects, so the dialog closes
    // without handing a record to m_onSalvar.
    const auto botao = [this](const QString& rotulo, const QString& nome, std::function<void()> acao) {
        auto* b = new QPushButton(rotulo, m_cartao);
        b->setObjectName(nome);
        b->setAccessibleName(rotulo);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, acao = std::move(acao)] {
            acao();
            reject();
        });
        return b;
    };
    QPushButton* manterBotao = botao(QStringLiteral("Manter minha alteração"), QStringLiteral("manterMinhaAlteracaoButton"),
                                     std::move(manter));
    QPushButton* usarBotao =
        botao(QStringLiteral("Usar o valor da API"), QStringLiteral("usarValorDaApiButton"), std::move(usarApi));
    auto* coluna = static_cast<QVBoxLayout*>(m_cartao->layout());
    // The position is looked up because the column varies. Normally the title is 0, the kind list
    // 1, the floor 2 and the check box 3, so the notice goes in at 4 and the buttons at 5 and 6;
    // with the notice of avisarTipoOutros() each is one higher.
    int onde = coluna->indexOf(m_ocupadaBox) + 1;
    coluna->insertWidget(onde++, aviso);
    coluna->insertWidget(onde++, manterBotao);
    coluna->insertWidget(onde, usarBotao);
    // After the occupancy, before whatever followed it.
    QWidget* depois = m_descartar ? static_cast<QWidget*>(m_descartar) : m_cancelar;
    setTabOrder(m_ocupadaBox, manterBotao);
    setTabOrder(manterBotao, usarBotao);
    setTabOrder(usarBotao, depois);
}

void EditarVagaDialog::avisarTipoOutros() {
    if (ParkingSpaceKind::choosableKinds().contains(m_vaga.type())) {
        return;
    }
    const QString texto =
        QStringLiteral("A API recebe o tipo \"%1\" como \"Outros\" (código 2).").arg(m_vaga.type());
    auto* aviso = new QLabel(texto, m_cartao);
    aviso->setObjectName(QStringLiteral("avisoTipoOutros"));
    aviso->setAccessibleName(texto);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    auto* coluna = static_cast<QVBoxLayout*>(m_cartao->layout());
    // Goes directly under the kind list and moves the entries after it down one place.
    coluna->insertWidget(coluna->indexOf(m_tipoCombo) + 1, aviso);
    // Once a kind is chosen from the list the space no longer keeps its own.
    connect(m_tipoCombo, &QComboBox::currentIndexChanged, aviso,
            [aviso](int index) { aviso->setVisible(index < 0); });
}

std::optional<qint64> EditarVagaDialog::lerAndar(const QString& texto) {
    // The same whole-number grammar as every other number the administrator types.
    return NumberText::wholeNumber(texto);
}

// m_andar keeps the last readable floor while the text is wrong: going from "3" to "3x" leaves 3
// in it with m_andarValido false. Read the two together.
void EditarVagaDialog::andarAlterado(const QString& texto) {
    const std::optional<qint64> andar = lerAndar(texto);
    m_andarValido = andar.has_value();
    if (andar) {
        m_andar = *andar;
    }
    m_salvar->setEnabled(m_andarValido);
    m_dica->setVisible(!m_andarValido);
    // Gives screen readers the hint on the input itself; the empty text takes it back once the
    // floor is readable.
    m_andarInput->setAccessibleDescription(m_andarValido ? QString() : m_dica->text());
    m_andarInput->setProperty("invalido", !m_andarValido);
    // Changing a property does not make the style sheet match its rules again; unpolish and polish
    // do, so that the invalido border appears and disappears.
    m_andarInput->style()->unpolish(m_andarInput);
    m_andarInput->style()->polish(m_andarInput);
    m_andarInput->update();
}

void EditarVagaDialog::confirmar() {
    // While the text is unreadable m_andar holds an earlier floor than the one on screen, which
    // must not be saved.
    if (!m_andarValido) {
        return;
    }
    ParkingSpaceModel editada(m_vaga.id(), m_andar, m_vaga.name(), m_ocupada, m_tipo);
    // Without a callback the dialog still closes as accepted.
    if (m_onSalvar) {
        m_onSalvar(std::move(editada));
    }
    accept();
}

// Black at 138 of 255, about 54% opaque, over what the window has painted. The card is a child,
// painted afterwards, and so stays undimmed.
void EditarVagaDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

// Accepting the event keeps it from travelling on to the window below. Presses on blank parts of
// the card also arrive here, passed up by widgets that ignore them, hence the geometry test; the
// position and the card's geometry are both in the dialog's coordinates.
void EditarVagaDialog::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!m_cartao->geometry().contains(event->position().toPoint())) {
        reject();
    }
}

// Sees the window's events through the filter the constructor installed. When a Resize is
// delivered the window already has its new size. The event goes on to the base class, so the
// window still handles it.
bool EditarVagaDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QDialog::eventFilter(watched, event);
}

// Qt passes Tab up through the parents as far as a window. This layer is not one, so the base
// version would hand the key to the window and focus could leave the dialog.
bool EditarVagaDialog::focusNextPrevChild(bool next) {
    QList<QWidget*> ordem;
    for (QWidget* w : {static_cast<QWidget*>(m_tipoCombo), static_cast<QWidget*>(m_andarInput),
                       static_cast<QWidget*>(m_ocupadaBox), static_cast<QWidget*>(m_descartar),
                       static_cast<QWidget*>(m_cancelar), static_cast<QWidget*>(m_salvar)}) {
        // m_descartar may be null, and Salvar is disabled while the floor is unreadable; either
        // then drops out of the round.
        if (w && w->isEnabled() && w->isVisible()) {
            ordem.append(w);
        }
    }
    if (ordem.isEmpty()) {
        return false;
    }
    const qsizetype atual = ordem.indexOf(QApplication::focusWidget());
    qsizetype seguinte = 0;
    // Focus is on nothing in the list: Tab enters at the first control, Shift+Tab at the last.
    if (atual < 0) {
        seguinte = next ? 0 : ordem.size() - 1;
    } else {
        // Adding size - 1 steps back without a negative remainder. With five controls, Tab from 4
        // gives 5 % 5 = 0 and Shift+Tab from 0 gives 4 % 5 = 4.
        seguinte = (atual + (next ? 1 : ordem.size() - 1)) % ordem.size();
    }
    ordem.at(seguinte)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
