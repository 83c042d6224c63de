/*
 * Lays out the location form on a card and joins its button to the state. A click runs cadastrar
 * here, which gives the state a way to show the outcome; the state starts the sending and then
 * emits reservasRequested, on which this screen pushes a reservation screen. The boxes are bound
 * to the state's texts, so no values are gathered here.
 */
#include "pages/localizacao/LocalizacaoCadastro.h"

#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerencimentoDePremios/GerenciamentoDePremios.h"
#include "pages/localizacao/LocalizacaoCadastroState.h"
#include "pages/login/Login.h"
#include "widgets/BotaoContornado.h"
#include "widgets/CaixaDeTextoCadastro.h"
#include "widgets/CartaoFormulario.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// The functions build a new screen at each call, so opening this menu's owner does not construct
// the other screens.
QList<MenuLateral::Entry> entradasDoMenuDoCadastro() {
    return {
        {QStringLiteral("Gerenciamento de Reservas"), [] { return new GerenciamentoDeReserva; }},
        {QStringLiteral("Gerenciamento de Premios"), [] { return new GerenciamentoDePremios; }},
        {QStringLiteral("Sair"), [] { return new Login; }, true},
    };
}

}  // namespace

LocalizacaoCadastro::LocalizacaoCadastro(QWidget* parent)
    : AdminScaffold(QStringLiteral("Cadastro de Localizaçâo"), entradasDoMenuDoCadastro(), parent),
      m_state(new LocalizacaoCadastroState(this)) {
    setObjectName(QStringLiteral("LocalizacaoCadastro"));

    // Created without a parent; it is handed to the scaffold by setContent once filled.
    auto* cartao = new CartaoFormulario(QStringLiteral("Localização"));
    cartao->setObjectName(QStringLiteral("conteudoLocalizacao"));
    cartao->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one widget, so the white background is not imposed on the boxes
    // inside it.
    cartao->setStyleSheet(QStringLiteral("QWidget#conteudoLocalizacao { background: white; }"));

    auto* tempoLr = new CaixaDeTextoCadastro(QStringLiteral("Tempo LR"), m_state->tempoLrInput);
    auto* taxaReserva = new CaixaDeTextoCadastro(QStringLiteral("Taxa de reserva"), m_state->taxaReservaInput);
    tempoLr->input()->setObjectName(QStringLiteral("tempoLrInput"));
    taxaReserva->input()->setObjectName(QStringLiteral("taxaReservaInput"));
    cartao->addPar(tempoLr, taxaReserva);

    struct Campo {
        const char* nome;
        QString hint;
        EditableText* value;
    };
    // The order here is the order of the rows on the card. A new text needs an entry here and also
    // a place in the state's sending code.
    const Campo campos[] = {
        {"nomeLocalizacaoInput", QStringLiteral("Nome localização"), m_state->nomeLocalizacaoInput},
        {"enderecoInput", QStringLiteral("Endereço"), m_state->enderecoInput},
        {"taxaCancelamentoInput", QStringLiteral("Taxa de cancelamento"), m_state->taxaCancelamentoInput},
        {"taxaCustoHoraInput", QStringLiteral("Taxa custo por hora"), m_state->taxaCustoHoraInput},
    };
    for (const Campo& campo : campos) {
        auto* caixa = new CaixaDeTextoCadastro(campo.hint, campo.value);
        caixa->input()->setObjectName(QString::fromLatin1(campo.nome));
        cartao->addLinha(caixa);
    }

    auto* cadastrar = new BotaoContornado(QStringLiteral("Cadastrar"));
    cadastrar->setObjectName(QStringLiteral("cadastrarButton"));
    cartao->addLinha(cadastrar);
    connect(cadastrar, &QPushButton::clicked, this, &LocalizacaoCadastro::cadastrar);
    // Arrives while the click is still being handled, before the outcome of a real wait is known.
    // Without a navigation stack around the screen nothing opens.
    connect(m_state, &LocalizacaoCadastroState::reservasRequested, this, [this] {
        if (NavigationStack* stack = NavigationStack::of(this)) {
            stack->push(new GerenciamentoDeReserva);
        }
    });

    setContent(cartao);
}

void LocalizacaoCadastro::cadastrar() {
    // The sending may end after this screen is gone: it gets the window's message bar, not
    // the screen, and shows its outcome only if that bar still exists.
    const QPointer<MessageBar> bar(MessageBar::of(this));
    // The pointer is copied into the function and turns null when the bar is destroyed. If no bar
    // was found at the click, the outcome is not shown on screen.
    m_state->cadastrar([bar](const QString& text) {
        if (bar) {
            bar->show(text);
        }
    });
}
