/*
 * Builds the prize page from a form, a list of cards and a footer, and redraws the cards whenever
 * the state's list changes. The buttons call the state directly; the state answers with
 * produtosChanged, which runs mostrarProdutos, or with messageRequested, which goes to the message
 * bar. Cards hold no link to the state: they report their position, and this screen turns it into
 * a deletion. The cards are rebuilt in full each time, while the state and the image cache stay
 * for the life of the screen.
 */
#include "pages/gerencimentoDePremios/HomeGerenciamentoDePremios.h"

#include "app/MessageBar.h"
#include "app/Theme.h"
#include "core/Plural.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerencimentoDePremios/CacheDeImagens.h"
#include "pages/gerencimentoDePremios/CartaoDePremio.h"
#include "pages/gerencimentoDePremios/HomeGerenciamentoDePremiosState.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "pages/login/Login.h"
#include "widgets/CampoComRotulo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each entry holds a function, so a target screen is constructed only when that function is
// called, and each call gives a new one without a parent.
QList<MenuLateral::Entry> entradasDoMenuDePremios() {
    return {
        {QStringLiteral("Gerenciamento de reservas"), [] { return new GerenciamentoDeReserva; }},
        {QStringLiteral("Cadastro de Localização"), [] { return new LocalizacaoCadastro; }},
        {QStringLiteral("Sair"), [] { return new Login; }, true},
    };
}

// Shared look of the two text buttons; the caller keeps the returned pointer, and the parent owns
// the button. The name must be Latin-1 text.
QPushButton* botao(const QString& texto, const char* nome, QWidget* parent) {
    auto* button = new QPushButton(texto, parent);
    button->setObjectName(QString::fromLatin1(nome));
    button->setAccessibleName(texto);
    button->setFixedHeight(45);
    button->setCursor(Qt::PointingHandCursor);
    // Lets Enter press the focused button, as Space already does.
    button->setAutoDefault(true);
    // The accent colour is filled into the first string before the state rules are joined on, so a
    // percent sign in those rules is never taken for a placeholder.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: white; color: black; border: 1px solid %1;"
                       " border-radius: 4px; font-size: 14px; padding: 0 16px; }")
            .arg(Theme::accentCss()) +
        Theme::outlinedButtonStatesCss(QStringLiteral("QPushButton")));
    return button;
}

}  // namespace

// The widgets that mostrarProdutos uses start as null and are created in the body, so that method
// must not run before they all exist.
HomeGerenciamentoDePremios::HomeGerenciamentoDePremios(QWidget* parent)
    : AdminScaffold(QStringLiteral("Gerencimaneto de premios"), entradasDoMenuDePremios(), parent),
      m_state(new HomeGerenciamentoDePremiosState(this)),
      m_imagens(new CacheDeImagens(this)),
      m_pagina(new QScrollArea),
      m_lista(nullptr),
      m_cartoes(nullptr),
      m_contagem(nullptr),
      m_adicionar(nullptr),
      m_limpar(nullptr) {
    setObjectName(QStringLiteral("HomeGerenciamentoDePremios"));

    // Has no parent yet; the scroll area takes ownership of it in setWidget below.
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("paginaPremios"));
    conteudo->setStyleSheet(QStringLiteral(
        "QWidget#paginaPremios { background: white; }"
        "QLabel#contagemPremios { color: black; font-size: 15px; }"));

    auto* coluna = new QVBoxLayout(conteudo);
    coluna->setContentsMargins(16, 16, 16, 16);
    coluna->setSpacing(16);

    // Fields are created without a parent too: adding them to a layout already installed on the
    // page makes the page their parent.
    auto* nome = new CampoComRotulo(QStringLiteral("Nome do prêmio"), m_state->nomePremioInput);
    nome->setObjectName(QStringLiteral("nomePremioInput"));
    coluna->addWidget(nome);

    auto* trio = new QHBoxLayout;
    trio->setSpacing(8);
    auto* quantidade = new CampoComRotulo(QStringLiteral("Quantidade disponível"), m_state->quantidadeInput);
    auto* valor = new CampoComRotulo(QStringLiteral("Valor do prêmio"), m_state->valorPremioInput);
    auto* validade = new CampoComRotulo(QStringLiteral("Validade do prêmio"), m_state->validadePremioInput);
    quantidade->setObjectName(QStringLiteral("quantidadeInput"));
    valor->setObjectName(QStringLiteral("valorPremioInput"));
    validade->setObjectName(QStringLiteral("validadePremioInput"));
    // Equal stretch gives the three fields equal widths where their own limits allow: a row of
    // 616, less two gaps of 8, leaves 200 for each.
    trio->addWidget(quantidade, 1);
    trio->addWidget(valor, 1);
    trio->addWidget(validade, 1);
    // Until this call the row belongs to no widget; joining the column gives its three fields the
    // page as parent.
    coluna->addLayout(trio);

    auto* url = new CampoComRotulo(QStringLiteral("URL da imagem"), m_state->urlImagemInput);
    url->setObjectName(QStringLiteral("urlImagemInput"));
    coluna->addWidget(url);

    m_adicionar = botao(QStringLiteral("Adicionar Produto"), "adicionarProduto", conteudo);
    coluna->addWidget(m_adicionar);
    connect(m_adicionar, &QPushButton::clicked, m_state, &HomeGerenciamentoDePremiosState::adicionarProduto);

    m_lista = new QWidget(conteudo);
    m_lista->setObjectName(QStringLiteral("listaDePremios"));
    m_cartoes = new QVBoxLayout(m_lista);
    // A gap of 4 above and below each card.
    m_cartoes->setContentsMargins(0, 4, 0, 4);
    m_cartoes->setSpacing(8);
    coluna->addWidget(m_lista);

    auto* rodape = new QHBoxLayout;
    m_contagem = new QLabel(conteudo);
    m_contagem->setObjectName(QStringLiteral("contagemPremios"));
    m_contagem->setTextFormat(Qt::PlainText);
    rodape->addWidget(m_contagem, 1);
    m_limpar = botao(QStringLiteral("Limpar tudo"), "limparTudo", conteudo);
    m_limpar->setFixedWidth(200);
    rodape->addWidget(m_limpar);
    coluna->addLayout(rodape);
    // Takes the spare height when the page is shorter than the view, so the form stays at the top
    // and is not spread out.
    coluna->addStretch(1);
    connect(m_limpar, &QPushButton::clicked, m_state, &HomeGerenciamentoDePremiosState::limparTudo);

    m_pagina->setObjectName(QStringLiteral("paginaRolavel"));
    // The page follows the width of the view, which the layout relies on because there is no
    // horizontal scroll bar.
    m_pagina->setWidgetResizable(true);
    m_pagina->setFrameShape(QFrame::NoFrame);
    m_pagina->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pagina->setWidget(conteudo);
    setContent(m_pagina);

    connect(m_state, &HomeGerenciamentoDePremiosState::produtosChanged, this,
            &HomeGerenciamentoDePremios::mostrarProdutos);
    connect(m_state, &HomeGerenciamentoDePremiosState::messageRequested, this, [this](const QString& text) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->show(text);
        }
    });
    // Draws the starting state by hand, since produtosChanged only reports later changes: the list
    // is hidden and the count text set.
    mostrarProdutos();
}

// Rebuilds every card from the state's list. Each card keeps the position it was built with, so a
// partial update would leave wrong ones behind: after deleting 1 from positions 0, 1, 2, the last
// card must become 1.
void HomeGerenciamentoDePremios::mostrarProdutos() {
    // The old cards go later: one of them may be running the click that led here.
    while (QLayoutItem* item = m_cartoes->takeAt(0)) {
        if (QWidget* cartao = item->widget()) {
            // Deletion waits for the event loop, so the card is hidden now to keep it from showing
            // beside the new ones.
            cartao->hide();
            cartao->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete the card it refers
        // to.
        delete item;
    }
    const QList<HomeGerenciamentoDePremiosState::Produto>& produtos = m_state->produtos();
    QList<CartaoDePremio*> novos;
    for (int i = 0; i < produtos.size(); ++i) {
        auto* cartao = new CartaoDePremio(produtos[i], i, m_imagens, m_lista);
        connect(cartao, &CartaoDePremio::excluirPedido, this, [this](int posicao) {
            // Must be stored before the deletion: excluirProduto emits produtosChanged at once,
            // and mostrarProdutos reads this value while that call is still running.
            m_focoAposExcluir = posicao;
            m_state->excluirProduto(posicao);
        });
        m_cartoes->addWidget(cartao);
        // A child added to a parent that is already visible stays hidden until it is shown.
        cartao->show();
        novos.append(cartao);
    }
    m_lista->setVisible(!produtos.isEmpty());
    m_contagem->setText(Plural::frase(produtos.size(), QStringLiteral("Você possui %n prêmio adicionado"),
                                      QStringLiteral("Você possui %n prêmios adicionados")));

    // Tab goes through the cards in list order, between the two buttons; keyboard users keep
    // their place after a deletion.
    QWidget* anterior = m_adicionar;
    // Links are made from front to back, each starting at the button before it. With no cards the
    // loop is skipped and the add button leads straight to the clear button.
    for (CartaoDePremio* cartao : novos) {
        setTabOrder(anterior, cartao->botaoExcluir());
        anterior = cartao->botaoExcluir();
    }
    setTabOrder(anterior, m_limpar);
    // A value of -1 means that no card deletion led here, so adding or clearing leaves the focus
    // alone.
    if (m_focoAposExcluir >= 0) {
        if (!novos.isEmpty()) {
            // Focus goes to the card that moved into the freed place, or to the new last one.
            // Deleting position 2 of three leaves two cards, so min(2, 1) picks 1; deleting
            // position 0 picks 0.
            novos[qMin<int>(m_focoAposExcluir, static_cast<int>(novos.size()) - 1)]->botaoExcluir()->setFocus();
        } else {
            m_limpar->setFocus();
        }
        // Reset so that the next redraw does not move the focus again.
        m_focoAposExcluir = -1;
    }
}
