/*
 * Builds the login screen as two equal halves, pictures and slogan on the left and the form on the
 * right, and keeps it in step with LoginState. Clicks on the eye and login buttons go straight to
 * the state; its signals come back to change the password display, the progress ring, the message
 * bar or the screen on the navigation stack. The sign-up line alone bypasses the state and opens
 * Cadastro directly. After connecting the signals, the constructor applies the state's current
 * values once, because signals report only later changes.
 */
#include "pages/login/Login.h"

#include "app/BuiltInPicture.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/Theme.h"
#include "pages/cadastro/Cadastro.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/login/LoginState.h"
#include "widgets/CaixaDeTextoPersonalizado.h"
#include "widgets/CircularProgress.h"
#include "widgets/TextoClicavel.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <functional>

namespace {

// These paths also serve as the value of the eye button's iconSource property, by which
// showObscured knows which icon is set.
const QString openEyeIcon = QStringLiteral(":/assets/icons/eye.svg");
const QString closedEyeIcon = QStringLiteral(":/assets/icons/eye-off.svg");

// An icon drawn from one of our SVGs, sharp on ordinary and on high-density screens.
QIcon svgIcon(const QString& path, int size) {
    // The icon receives two pixmaps of the same logical size, and Qt picks the one that suits the
    // screen. For size 24 they are 24 and 48 pixels wide.
    QIcon icon;
    QSvgRenderer renderer(path);
    for (int scale = 1; scale <= 2; ++scale) {
        QPixmap pixmap(size * scale, size * scale);
        // A new pixmap has undefined content, so it is cleared before the drawing leaves parts of
        // it uncovered.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Painting must end before the pixmap is changed and copied into the icon.
        painter.end();
        // Set after drawing, so the SVG fills the raw pixels; the 48-pixel pixmap then counts as
        // 24 wide at ratio 2.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A picture from the program's assets, fitted into a fixed area.
QLabel* picture(const QString& resource, const QSize& area, const QString& name, const QString& description,
                QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAccessibleName(description);
    label->setFixedSize(area);
    label->setAlignment(Qt::AlignCenter);
    QPixmap pixmap = BuiltInPicture::load(resource);
    // Scaling keeps the proportions and works both ways: an 800 by 600 picture in a 400 by 400
    // area becomes 400 by 300, and the label centres it. A picture that did not load is left null,
    // and the label keeps its fixed size, so the layout does not move.
    if (!pixmap.isNull() && pixmap.size() != area) {
        pixmap = pixmap.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    label->setPixmap(pixmap);
    return label;
}

}  // namespace

Login::Login(QWidget* parent) : QWidget(parent), m_state(new LoginState(this)) {
    setObjectName(QStringLiteral("Login"));
    const QString accent = Theme::accentCss();

    // Left half: logo and slogan on a pale background.
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("loginLeft"));
    left->setAttribute(Qt::WA_StyledBackground, true);
    // The selector limits the background to this widget; a bare declaration would also reach the
    // logo and the slogan.
    left->setStyleSheet(QStringLiteral("QWidget#loginLeft { background: #F1F8F8; }"));
    // The width hint of the contents is ignored, so that the equal stretch given to both halves
    // below decides their widths.
    left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* logo = picture(QStringLiteral(":/assets/images/logoTuvira1.png"), QSize(400, 400),
                         QStringLiteral("logo"), QStringLiteral("Logotipo Tuvira"), left);

    auto* slogan = new QLabel(left);
    slogan->setObjectName(QStringLiteral("slogan"));
    // font() gives read-only access, so the changes are made on a copy and set back.
    QFont sloganFont = slogan->font();
    sloganFont.setPixelSize(36);
    sloganFont.setBold(true);
    slogan->setFont(sloganFont);
    slogan->setTextFormat(Qt::RichText);
    slogan->setAlignment(Qt::AlignCenter);
    slogan->setWordWrap(true);
    // One arg call fills both places marked %1, giving the two coloured parts of the slogan the
    // accent.
    slogan->setText(QStringLiteral("<span style=\"color:#000000\">Reserve, Conserve, Descubra</span><br>"
                                   "<span style=\"color:%1\">Sua Vaga, Sua Pegada</span>"
                                   "<span style=\"color:#000000\">, Sua</span><br>"
                                   "<span style=\"color:%1\">Tu</span><span style=\"color:#000000\">vira</span>")
                        .arg(accent));
    // The displayed text is markup with line breaks, so screen readers get the plain sentence.
    slogan->setAccessibleName(QStringLiteral("Reserve, Conserve, Descubra Sua Vaga, Sua Pegada, Sua Tuvira"));

    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(8, 24, 8, 24);
    leftLayout->setSpacing(8);
    // The stretches before and after the contents share the spare height and centre them
    // vertically.
    leftLayout->addStretch(1);
    leftLayout->addWidget(logo, 0, Qt::AlignHCenter);
    leftLayout->addWidget(slogan);
    leftLayout->addStretch(1);

    // Right half: the product's name and the form, on white.
    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("loginRight"));
    right->setAttribute(Qt::WA_StyledBackground, true);
    right->setStyleSheet(QStringLiteral("QWidget#loginRight { background: white; }"));
    right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* name = picture(QStringLiteral(":/Assets/Images/text.png"), QSize(400, 200), QStringLiteral("nameImage"),
                         QStringLiteral("Tuvira"), right);

    // The box gets the address of the state's own text, so the state has what was typed without
    // this screen passing it on.
    m_email = new CaixaDeTextoPersonalizado(QStringLiteral("E-mail"), &m_state->emailInput, false, right);
    m_email->setObjectName(QStringLiteral("emailInput"));

    auto* passwordRow = new QWidget(right);
    passwordRow->setObjectName(QStringLiteral("passwordRow"));
    // As wide as the login button. The eye button takes 40 and the gap 6, which leaves 304 for the
    // password box.
    passwordRow->setFixedWidth(350);
    m_password = new CaixaDeTextoPersonalizado(QStringLiteral("Senha"), &m_state->passwordInput,
                                               m_state->obscurePassword(), passwordRow);
    m_password->setObjectName(QStringLiteral("passwordInput"));
    // In the row the box takes whatever width the eye button leaves.
    m_password->setMinimumWidth(0);
    // Lifts the upper limit on the width, so the expanding policy set next can take effect.
    m_password->setMaximumWidth(QWIDGETSIZE_MAX);
    m_password->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_eye = new QPushButton(passwordRow);
    m_eye->setObjectName(QStringLiteral("visibilityButton"));
    m_eye->setFixedSize(40, 40);
    m_eye->setIconSize(QSize(24, 24));
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setAutoDefault(true);  // Enter on the focused button presses it
    // A radius of 20 on a 40 by 40 button makes the hover and focus backgrounds round.
    m_eye->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; border-radius: 20px; background: transparent; }"
        "QPushButton:hover { background: #EEF6F6; }"
        "QPushButton:focus { background: #E2F1F0; border: 2px solid %1; }")
                             .arg(Theme::focusRingCss()));
    // The click only changes the state; the box and the icon follow when obscurePasswordChanged
    // reaches showObscured.
    connect(m_eye, &QPushButton::clicked, m_state, &LoginState::toggleObscurePassword);

    auto* rowLayout = new QHBoxLayout(passwordRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(6);
    rowLayout->addWidget(m_password, 1);
    rowLayout->addWidget(m_eye);

    m_loginButton = new QPushButton(QStringLiteral("Login"), right);
    m_loginButton->setObjectName(QStringLiteral("loginButton"));
    m_loginButton->setAccessibleName(QStringLiteral("Login"));
    m_loginButton->setFixedSize(350, 45);
    m_loginButton->setCursor(Qt::PointingHandCursor);
    m_loginButton->setAutoDefault(true);  // Enter on the focused button presses it
    m_loginButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: %1; color: white; border: none; border-radius: 15px;"
        " font-size: 16px; font-weight: bold; }"
        "QPushButton:hover { background: #7FC1BE; }"
        "QPushButton:pressed { background: #72B5B2; }"
        "QPushButton:focus { border: 2px solid %2; }")
                                     .arg(accent, Theme::focusRingCss()));
    // The ring is a child of the button and sits in a layout inside it, so it stays centred and
    // moves with the button. showLoading swaps it with the caption.
    m_progress = new CircularProgress(Qt::white, 24, m_loginButton);
    auto* buttonLayout = new QHBoxLayout(m_loginButton);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    m_progress->hide();
    // The state reads the e-mail and password from its own texts, so no arguments are passed here.
    connect(m_loginButton, &QPushButton::clicked, m_state, &LoginState::signIn);

    auto* signUp = new TextoClicavel({{QStringLiteral("Nao possui uma conta? "), Theme::hint()},
                                  {QStringLiteral("Cadastre-se"), Theme::accent()}},
                                 right);
    m_signUp = signUp;
    m_signUp->setObjectName(QStringLiteral("signUpLine"));
    QFont signUpFont = m_signUp->font();
    signUpFont.setBold(true);
    signUpFont.setPixelSize(14);
    m_signUp->setFont(signUpFont);
    // The transparent border reserves 2 pixels on each side, so gaining focus only colours it and
    // the line does not shift.
    m_signUp->setStyleSheet(QStringLiteral(
        "QLabel { padding: 4px 8px; border: 2px solid transparent; border-radius: 8px; }"
        "QLabel:focus { border-color: %1; }")
                                .arg(Theme::focusRingCss()));
    connect(signUp, &TextoClicavel::clicked, this, &Login::openSignUp);

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(24, 24, 24, 24);
    rightLayout->setSpacing(0);
    rightLayout->addStretch(1);
    rightLayout->addWidget(name, 0, Qt::AlignHCenter);
    rightLayout->addSpacing(12);
    rightLayout->addWidget(m_email, 0, Qt::AlignHCenter);
    rightLayout->addSpacing(16);
    rightLayout->addWidget(passwordRow, 0, Qt::AlignHCenter);
    rightLayout->addSpacing(24);
    rightLayout->addWidget(m_loginButton, 0, Qt::AlignHCenter);
    rightLayout->addSpacing(16);
    rightLayout->addWidget(m_signUp, 0, Qt::AlignHCenter);
    rightLayout->addStretch(1);

    // Two halves of equal width.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);

    // The pairs form a chain and are set from first to last, each starting where the one before
    // ended: e-mail, password, eye, login, sign-up.
    setTabOrder(m_email, m_password);
    setTabOrder(m_password, m_eye);
    setTabOrder(m_eye, m_loginButton);
    setTabOrder(m_loginButton, m_signUp);
    // The e-mail box takes the typing as soon as the window shows.
    m_email->setFocus(Qt::OtherFocusReason);

    connect(m_state, &LoginState::obscurePasswordChanged, this, &Login::showObscured);
    connect(m_state, &LoginState::loadingChanged, this, &Login::showLoading);
    // The reservation screen is pushed only on the state's signal, not on the click. The stack is
    // looked up at that moment, and without one nothing happens.
    connect(m_state, &LoginState::signedIn, this, [this] {
        if (NavigationStack* stack = NavigationStack::of(this)) {
            stack->push(new GerenciamentoDeReserva);
        }
    });
    connect(m_state, &LoginState::messageRequested, this, [this](const QString& text) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->show(text);
        }
    });
    // Gives the eye button its first icon, name and tooltip, none of which is set earlier.
    showObscured(m_state->obscurePassword());
    showLoading(m_state->isLoading());
}

// Takes the new value from the state and never writes back, so it can be called again with the
// same value without effect on the state.
void Login::showObscured(bool hidden) {
    m_password->setObscured(hidden);
    // Open eye while the password is hidden; crossed-out eye while it shows.
    const QString iconSource = hidden ? openEyeIcon : closedEyeIcon;
    // The property is unset at first and reads as an empty text, so the first call always sets an
    // icon. Later calls with an unchanged value avoid drawing the SVG again.
    if (m_eye->property("iconSource").toString() != iconSource) {
        m_eye->setIcon(svgIcon(iconSource, 24));
        m_eye->setProperty("iconSource", iconSource);
    }
    // The name tells what a click will do, not the present state: while the password is hidden it
    // offers to show it. It must change together with the icon.
    const QString eyeName = hidden ? QStringLiteral("Mostrar senha") : QStringLiteral("Ocultar senha");
    m_eye->setAccessibleName(eyeName);
    m_eye->setToolTip(eyeName);
}

void Login::showLoading(bool loading) {
    // The caption is removed because the ring occupies the same centre. The accessible name set in
    // the constructor stays, so the button is still announced as Login while it has no text.
    m_loginButton->setText(loading ? QString() : QStringLiteral("Login"));
    m_progress->setVisible(loading);
}

void Login::openSignUp() {
    if (NavigationStack* stack = NavigationStack::of(this)) {
        // The new screen is created only once a stack is found, so none is left without an owner.
        stack->push(new Cadastro);
    }
}
