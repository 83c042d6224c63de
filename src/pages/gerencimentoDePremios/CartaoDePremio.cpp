/*
 * Draws one prize as a card: its picture, four lines of text and a button that asks for its
 * deletion. The card fetches nothing itself. It asks the shared picture cache for its address when
 * built and again whenever the cache reports that address, and draws whichever situation it gets
 * back. Deletion is only signalled, with the position the card was built with; the card removes
 * nothing.
 */
#include "pages/gerencimentoDePremios/CartaoDePremio.h"

#include "app/Theme.h"
#include "pages/gerencimentoDePremios/CacheDeImagens.h"
#include "widgets/BotaoIcone.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* linha(const QString& texto, const char* nome, QWidget* parent) {
    auto* label = new QLabel(texto, parent);
    label->setObjectName(QString::fromLatin1(nome));
    // Prize data is shown as it is written: a name such as "<b>x</b>" appears with its tags and is
    // not formatted.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

CartaoDePremio::CartaoDePremio(const HomeGerenciamentoDePremiosState::Produto& produto, int posicao,
                               CacheDeImagens* imagens, QWidget* parent)
    : QFrame(parent),
      m_endereco(produto.imagem),
      m_imagens(imagens),
      m_figura(new QLabel(this)),
      m_excluir(new BotaoIcone(this)) {
    setObjectName(QStringLiteral("cartaoDePremio"));
    setStyleSheet(QStringLiteral(
        "QFrame#cartaoDePremio { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"
        "QLabel { border: none; background: transparent; color: #424242; font-size: 14px; }"
        "QLabel#nomePremio { color: black; font-size: 16px; font-weight: 600; }"
        "QToolButton { border: none; border-radius: 20px; background: transparent; }"
        "QToolButton:hover, QToolButton:focus { background: #EEEEEE; }"
        "QToolButton:focus { border: 2px solid %1; }")
                      .arg(Theme::focusRingCss()));

    m_figura->setObjectName(QStringLiteral("figuraPremio"));
    m_figura->setFixedSize(ladoDaFigura, ladoDaFigura);
    m_figura->setAlignment(Qt::AlignCenter);

    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(linha(produto.nome, "nomePremio", this));
    textos->addWidget(linha(QStringLiteral("Quantidade: ") + produto.quantidade, "quantidadePremio", this));
    textos->addWidget(linha(QStringLiteral("Valor: ") + produto.valor, "valorPremio", this));
    textos->addWidget(linha(QStringLiteral("Validade: ") + produto.validade, "validadePremio", this));

    m_excluir->setObjectName(QStringLiteral("excluirPremio"));
    m_excluir->setAccessibleName(QStringLiteral("Excluir prêmio"));
    m_excluir->setToolTip(QStringLiteral("Excluir prêmio"));
    m_excluir->setIcon(QIcon(QStringLiteral(":/assets/icons/delete.svg")));
    m_excluir->setIconSize(QSize(24, 24));
    m_excluir->setFixedSize(40, 40);
    m_excluir->setFocusPolicy(Qt::StrongFocus);
    m_excluir->setCursor(Qt::PointingHandCursor);
    // The position is copied when the card is built and does not follow later changes in the list,
    // so cards have to be built anew when positions shift.
    connect(m_excluir, &QToolButton::clicked, this, [this, posicao] { Q_EMIT excluirPedido(posicao); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->setSpacing(16);
    layout->addWidget(m_figura, 0, Qt::AlignVCenter);
    layout->addLayout(textos, 1);
    layout->addWidget(m_excluir, 0, Qt::AlignVCenter);

    // The cache tells every card about every address, hence the comparison. Two prizes with the
    // same address both redraw from one fetch.
    connect(m_imagens, &CacheDeImagens::mudou, this, [this](const QString& endereco) {
        if (endereco == m_endereco) {
            mostrarFigura();
        }
    });
    // Starts the fetch if this address is new to the cache. An address that is refused at once
    // sends no signal, so this call is what draws its error icon.
    mostrarFigura();
}

void CartaoDePremio::mostrarFigura() {
    switch (m_imagens->pedir(m_endereco)) {
    case CacheDeImagens::Situacao::Carregando:
        m_figura->clear();
        m_figura->setAccessibleName(QStringLiteral("Carregando imagem"));
        break;
    case CacheDeImagens::Situacao::Pronta: {
        QPixmap pixmap = QPixmap::fromImage(m_imagens->imagem(m_endereco));
        // The picture is scaled in device pixels and then marked with the same ratio. On a screen
        // with ratio 2 it gets up to twice ladoDaFigura pixels per side but still takes up
        // ladoDaFigura in the layout. Without the mark it would be too large for its label.
        // Smaller pictures are enlarged to fit here.
        const qreal escala = devicePixelRatioF();
        pixmap = pixmap.scaled(QSize(ladoDaFigura, ladoDaFigura) * escala, Qt::KeepAspectRatio,
                               Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(escala);
        m_figura->setPixmap(pixmap);
        m_figura->setAccessibleName(QStringLiteral("Imagem do prêmio"));
        break;
    }
    case CacheDeImagens::Situacao::Falhou:
        m_figura->setPixmap(QIcon(QStringLiteral(":/assets/icons/error.svg")).pixmap(QSize(40, 40), devicePixelRatioF()));
        m_figura->setAccessibleName(QStringLiteral("Imagem indisponível"));
        break;
    }
}
