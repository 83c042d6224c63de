/*
 * Lays a hidden overlay over its parent widget and, when opened, fills it with a translucent
 * shade, a panel of entry buttons and keyboard focus on the first of them. A click on an entry
 * runs `choose`, which emits `chosen` and then either pushes the entry's screen or starts a
 * sign-out. The sign-out may first go through a question about unsaved edits, then continues in a
 * coroutine that can outlive the menu, hence the guarded pointers. An event filter on the parent
 * keeps the open overlay at the parent's size.
 */
#include "widgets/MenuLateral.h"

#include "app/AppRoot.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/Theme.h"
#include "core/Failure.h"
#include "services/StorageService.h"
#include "widgets/Pergunta.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

namespace {

// Removes the stored token, waits for that, then pushes the new screen. A failed removal
// does not stop the push; it is reported, since the token is then still stored.
QCoro::Task<void> signOutAndPush(QPointer<MenuLateral> menu, std::function<QWidget*()> create) {
    // The failure is kept as text because it can be reported only after the new screen has been
    // pushed.
    QString failure;
    try {
        co_await locator().get<StorageService>().deleteToken();
    } catch (...) {
        failure = caughtFailureText();
    }
    // The menu may have been destroyed during the wait above; then there is no place left to look
    // for a stack, and no screen is created.
    if (!menu) {
        co_return;
    }
    NavigationStack* stack = NavigationStack::of(menu);
    if (!stack) {
        co_return;
    }
    QWidget* screen = create();
    stack->push(screen);
    if (!failure.isEmpty()) {
        // The bar is looked up from the new screen, after the push, so the message belongs to the
        // screen the user now sees.
        if (MessageBar* bar = MessageBar::of(screen)) {
            bar->show(QStringLiteral("Erro ao sair: ") + failure);
        }
    }
}

}  // namespace

MenuLateral::MenuLateral(QList<Entry> entries, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_panel(new QFrame(this)) {
    setObjectName(QStringLiteral("menuLateral"));
    setAccessibleName(QStringLiteral("Outras Páginas"));
    setFocusPolicy(Qt::StrongFocus);

    // `parent` must not be null. The filter lets the overlay follow the parent's resizes, and the
    // explicit hide keeps Qt from showing the menu together with its parent.
    parent->installEventFilter(this);
    hide();
}

// The panel's header and entries are made on the first opening: the frame of every
// administrator screen has a menu, the screens stay on the stack for the whole day, and most
// menus are never opened.
void MenuLateral::buildPanel() {
    if (m_panelBuilt) {
        return;
    }
    m_panelBuilt = true;
    m_panel->setObjectName(QStringLiteral("menuPanel"));
    // The arguments fill the markers by number, not by position: the focus ring is %1 and the
    // accent colour %2. A focused entry has a 2px border and 14px padding, which add up to the
    // usual 16px, so its text does not shift.
    m_panel->setStyleSheet(QStringLiteral(
        "QFrame#menuPanel { background: white; }"
        "QLabel#menuHeader { background: %2; color: white; font-size: 24px; padding: 16px; }"
        "QPushButton { text-align: left; border: none; background: white; padding: 16px;"
        " font-size: 15px; color: black; }"
        "QPushButton:hover { background: #EEEEEE; }"
        "QPushButton:focus { background: #E0F2F1; border: 2px solid %1; padding: 14px; }")
                              .arg(Theme::focusRingCss(), Theme::accentCss()));
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QLabel(QStringLiteral("Outras Páginas"), m_panel);
    header->setObjectName(QStringLiteral("menuHeader"));
    header->setMinimumHeight(120);
    header->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    layout->addWidget(header);
    // Buttons are appended in the order of the entries, so `i` is the index that `choose` expects.
    for (int i = 0; i < m_entries.size(); ++i) {
        auto* button = new QPushButton(m_entries[i].label, m_panel);
        button->setObjectName(QStringLiteral("menuEntry%1").arg(i));
        button->setAccessibleName(m_entries[i].label);
        button->setCursor(Qt::PointingHandCursor);
        // Lets Enter press the focused entry; Qt turns this on by itself only for buttons inside a
        // dialog.
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    layout->addStretch(1);
}

QStringList MenuLateral::labels() const {
    QStringList result;
    for (const Entry& entry : m_entries) {
        result.append(entry.label);
    }
    return result;
}

// The panel is built before `show`, because children added to a widget that is already visible
// would stay hidden until shown themselves. The panel is at most as wide as the screen: 304 in a
// parent 1000 wide, 240 in one 240 wide. `raise` puts the menu above siblings created after it.
void MenuLateral::open() {
    buildPanel();
    setGeometry(parentWidget()->rect());
    m_panel->setGeometry(0, 0, qMin(panelWidth, width()), height());
    show();
    raise();
    if (!m_buttons.isEmpty()) {
        m_buttons.first()->setFocus(Qt::PopupFocusReason);
    }
}

void MenuLateral::close() {
    hide();
}

// An index out of range does nothing and emits nothing. Otherwise `chosen` goes out first, before
// any question is asked or screen created.
void MenuLateral::choose(int index) {
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    Q_EMIT chosen(index);
    const Entry& entry = m_entries[index];
    if (entry.signOut) {
        sairPerguntando(entry.create);
        return;
    }
    // The screen is created only once a stack is found, so none is built with nowhere to go.
    if (NavigationStack* stack = NavigationStack::of(this)) {
        stack->push(entry.create());
    }
}

void MenuLateral::sairPerguntando(const std::function<QWidget*()>& create) {
    // Edits not yet saved on any screen of the window would be left where no one can reach
    // them: the administrator chooses first, and leaving drops them.
    AppRoot* raiz = AppRoot::raiz(this);
    // Without an AppRoot there is nothing to count, and the sign-out proceeds without a question.
    const int quantas = raiz ? raiz->alteracoesNaoSalvas() : 0;
    if (quantas == 0) {
        signOutAndPush(QPointer<MenuLateral>(this), create);
        return;
    }
    // The question does not block, so the root could be gone by the time it is answered. The menu
    // itself can be captured as `this`, since it is the question's `parent` and the answer is
    // dropped once that is destroyed. `create` is copied because the reference may not last that
    // long.
    const QPointer<AppRoot> raizAberta(raiz);
    Pergunta::abrir(this, QMessageBox::Warning, QStringLiteral("Alterações não salvas"),
                    AppRoot::textoDaPergunta(quantas, QStringLiteral("Sair mesmo assim?")),
                    QStringLiteral("perguntaDeSaida"),
                    {QStringLiteral("Sair mesmo assim"), QStringLiteral("sairMesmoAssimButton")},
                    {QStringLiteral("Continuar editando"), QStringLiteral("continuarEditandoButton")},
                    [this, raizAberta, create] {
                        if (raizAberta) {
                            raizAberta->descartarAlteracoesNaoSalvas();
                        }
                        signOutAndPush(QPointer<MenuLateral>(this), create);
                    });
}

// Accepting the press, inside the panel or out, keeps it from reaching the screen underneath.
void MenuLateral::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        close();
    }
    event->accept();
}

void MenuLateral::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuLateral::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An alpha of 138 out of 255 darkens the screen by about 54%; the panel is a child, so it is
    // painted over this shade.
    painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

// By the time the resize event arrives the parent already has its new size. A hidden menu is
// skipped, since `open` sets the geometry anyway. The event is passed on, so the parent still
// handles its own resize.
bool MenuLateral::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        setGeometry(parentWidget()->rect());
        m_panel->setGeometry(0, 0, qMin(panelWidth, width()), height());
    }
    return QWidget::eventFilter(watched, event);
}

// Qt passes Tab from the focused button up to its parents, so it arrives here. Going back adds
// `count - 1` instead of subtracting 1, which keeps the remainder from being negative: with three
// entries, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 3 % 3 = 0. If the focus is
// not on an entry, Tab goes to the first and Shift+Tab to the last.
bool MenuLateral::focusNextPrevChild(bool next) {
    if (m_buttons.isEmpty()) {
        return QWidget::focusNextPrevChild(next);
    }
    const qsizetype count = m_buttons.size();
    const qsizetype current = m_buttons.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    const qsizetype target = current < 0 ? (next ? 0 : count - 1) : (current + (next ? 1 : count - 1)) % count;
    m_buttons.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
