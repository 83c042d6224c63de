/*
 * Builds a fixed-height bar from a menu button, a title and a brand mark, and paints the accent
 * background behind them. The button draws itself from its hover, focus and pressed states. Its
 * click is passed on as menuRequested, so the bar opens nothing itself and whoever listens to the
 * signal decides what follows.
 */
#include "widgets/AppBarPersonalizado.h"

#include "app/Theme.h"
#include "widgets/BotaoIcone.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

// The white menu symbol on the bar, with a round light highlight while hovered, pressed or
// focused. Painted directly: every administrator screen has a bar and the stack never pops,
// so the bar stays light (no per-widget style sheet).
class MenuButton : public BotaoIcone {
public:
    explicit MenuButton(QWidget* parent) : BotaoIcone(parent) {}

protected:
    // The base paintEvent is not called, so each visible state has to be drawn here: the highlight
    // first, then the focus ring, then the icon on top.
    void paintEvent(QPaintEvent*) override {
        // Created on the first paint and shared by all menu buttons after that.
        static const QIcon icon(QStringLiteral(":/assets/icons/menu.svg"));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, isDown() ? 90 : 64));
            painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
        }
        if (hasFocus()) {
            // A 2-wide pen reaches 1 beyond its path on either side, so the inset of 1 keeps the
            // ring inside the button.
            painter.setPen(QPen(Theme::focusRing(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
        // Centres the icon: the centre of a 40 by 40 button is (19, 19) and that of a 24 by 24
        // target is (11, 11), so the icon starts at (8, 8) with 8 left on each side.
        const QRect target(QPoint(0, 0), iconSize());
        icon.paint(&painter, QRect(rect().center() - target.center(), iconSize()));
    }
};

}  // namespace

AppBarPersonalizado::AppBarPersonalizado(const QString& titulo, QWidget* parent)
    : QWidget(parent), m_menuButton(new MenuButton(this)), m_title(new QLabel(titulo, this)) {
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setAccessibleName(QStringLiteral("Menu"));
    m_menuButton->setToolTip(QStringLiteral("Menu"));
    m_menuButton->setIconSize(QSize(24, 24));
    m_menuButton->setFixedSize(40, 40);
    m_menuButton->setFocusPolicy(Qt::StrongFocus);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    // Makes the button repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent relies on.
    m_menuButton->setAttribute(Qt::WA_Hover, true);
    connect(m_menuButton, &QToolButton::clicked, this, &AppBarPersonalizado::menuRequested);

    m_title->setObjectName(QStringLiteral("appBarTitle"));
    // A title that contains markup characters is shown literally.
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    m_title->setFont(titleFont);
    QPalette white = m_title->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(white);

    // "VIRA" has no colour of its own: it takes the default text colour.
    auto* brand = new QLabel(this);
    brand->setObjectName(QStringLiteral("brandMark"));
    brand->setTextFormat(Qt::RichText);
    brand->setText(QStringLiteral(
        "<span style=\"color:#ffffff; font-size:20px; font-weight:400;\">TU</span>"
        "<span style=\"font-size:18px; font-weight:700;\">VIRA</span>"));
    brand->setAccessibleName(QStringLiteral("TUVIRA"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 16, 0);
    layout->setSpacing(16);
    layout->addWidget(m_menuButton);
    layout->addWidget(m_title);
    layout->addStretch(1);
    layout->addWidget(brand);
}

QString AppBarPersonalizado::titulo() const {
    return m_title->text();
}

void AppBarPersonalizado::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::accent());
}
