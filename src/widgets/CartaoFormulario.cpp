/*
 * Lays out a fixed-size card in the middle of the widget and stacks the heading and rows in one
 * vertical layout. Rows appear in the order in which addPar and addLinha are called.
 */
#include "widgets/CartaoFormulario.h"

#include "app/Theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// m_titulo is created inside m_cartao, so m_cartao has to stay declared before it in the class.
CartaoFormulario::CartaoFormulario(const QString& titulo, QWidget* parent)
    : QWidget(parent), m_cartao(new QFrame(this)), m_titulo(new QLabel(titulo, m_cartao)), m_linhas(nullptr) {
    auto* centro = new QGridLayout(this);
    centro->setContentsMargins(0, 0, 0, 0);
    centro->addWidget(m_cartao, 0, 0, Qt::AlignCenter);

    m_cartao->setObjectName(QStringLiteral("cartaoFormulario"));
    m_cartao->setFixedSize(largura, altura);
    m_cartao->setStyleSheet(
        QStringLiteral("QFrame#cartaoFormulario { border: 2px solid %1; background: white; }"
                       "QLabel#tituloFormulario { color: %1; font-size: 30px; font-weight: bold; }")
            .arg(Theme::accentCss()));

    m_titulo->setObjectName(QStringLiteral("tituloFormulario"));
    m_titulo->setTextFormat(Qt::PlainText);
    m_titulo->setAlignment(Qt::AlignCenter);
    m_titulo->setAccessibleName(titulo);

    m_linhas = new QVBoxLayout(m_cartao);
    m_linhas->setContentsMargins(16, 8, 16, 8);
    m_linhas->setSpacing(0);
    // One stretch comes first and another follows each item, so the heading and n rows are
    // separated by n + 2 equal gaps, counting those at the top and bottom. Every method that adds
    // a row must end with a stretch to keep this.
    m_linhas->addStretch(1);
    m_linhas->addWidget(m_titulo, 0, Qt::AlignHCenter);
    m_linhas->addStretch(1);
}

void CartaoFormulario::addPar(QWidget* esquerda, QWidget* direita) {
    // Overrides whatever fixed size the boxes came with. Two of them take 300 of the card's 350,
    // and the three stretches share what the side margins leave.
    esquerda->setFixedSize(150, 50);
    direita->setFixedSize(150, 50);
    auto* par = new QHBoxLayout;
    par->setContentsMargins(0, 0, 0, 0);
    par->setSpacing(0);
    par->addStretch(1);
    par->addWidget(esquerda);
    par->addStretch(1);
    par->addWidget(direita);
    par->addStretch(1);
    // Joining the card's layout makes both boxes children of the card, which then owns them.
    m_linhas->addLayout(par);
    m_linhas->addStretch(1);
}

void CartaoFormulario::addLinha(QWidget* item) {
    m_linhas->addWidget(item, 0, Qt::AlignHCenter);
    m_linhas->addStretch(1);
}
