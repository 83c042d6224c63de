#include "widgets/AppBarPersonalizado.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

AppBarPersonalizado::AppBarPersonalizado(const QString& titulo, QWidget* parent)
    : QWidget(parent), m_menuButton(new QToolButton(this)), m_title(new QLabel(titulo, this)) {
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral(
        "QWidget#appBar { background: #8DCBC8; }"
        "QToolButton#menuButton { border: none; border-radius: 20px; background: transparent; }"
        "QToolButton#menuButton:hover, QToolButton#menuButton:focus { background: rgba(255,255,255,0.25); }"));

    m_menuButton->setObjectName(QStringLiteral("menuButton"));
    m_menuButton->setAccessibleName(QStringLiteral("Menu"));
    m_menuButton->setToolTip(QStringLiteral("Menu"));
    m_menuButton->setIcon(QIcon(QStringLiteral(":/assets/icons/menu.svg")));
    m_menuButton->setIconSize(QSize(24, 24));
    m_menuButton->setFixedSize(40, 40);
    m_menuButton->setFocusPolicy(Qt::StrongFocus);
    m_menuButton->setCursor(Qt::PointingHandCursor);
    connect(m_menuButton, &QToolButton::clicked, this, &AppBarPersonalizado::menuRequested);

    m_title->setObjectName(QStringLiteral("appBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("color: white; font-size: 20px;"));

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
