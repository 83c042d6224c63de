/*
 * Builds the whole sign-up form in its constructor: the state first, then the card with its
 * inputs, the button and the login link. Each input is handed one text of the state. The two ways
 * out look up the NavigationStack around this widget and push a new screen on it, passing nothing
 * of what was typed.
 */
#include "pages/cadastro/Cadastro.h"

#include "app/NavigationStack.h"
#include "app/Theme.h"
#include "pages/cadastro/CadastroState.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "pages/login/Login.h"
#include "widgets/BotaoContornado.h"
#include "widgets/CaixaDeTextoCadastro.h"
#include "widgets/CartaoFormulario.h"
#include "widgets/TextoClicavel.h"

#include <QLineEdit>
#include <QVBoxLayout>

Cadastro::Cadastro(QWidget* parent) : QWidget(parent), m_state(new CadastroState(this)) {
    setObjectName(QStringLiteral("Cadastro"));
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // selector by object name keeps the white from being applied to the child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#Cadastro { background: white; }"));

    auto* cartao = new CartaoFormulario(QStringLiteral("Criar acesso"), this);
    auto* nome = new CaixaDeTextoCadastro(QStringLiteral("Nome"), m_state->nomeInput);
    auto* sobrenome = new CaixaDeTextoCadastro(QStringLiteral("Sobrenome"), m_state->sobrenomeInput);
    nome->input()->setObjectName(QStringLiteral("nomeInput"));
    sobrenome->input()->setObjectName(QStringLiteral("sobrenomeInput"));
    cartao->addPar(nome, sobrenome);

    struct Campo {
        const char* nome;
        QString hint;
        EditableText* value;
        bool obscured;
    };
    // The order of the rows is the order of the lines in the card; the last member hides what is
    // typed, as both password inputs need.
    const Campo campos[] = {
        {"idGestorInput", QStringLiteral("ID/Gestor"), m_state->idGestorInput, false},
        {"emailInput", QStringLiteral("E-mail"), m_state->emailInput, false},
        {"senhaInput", QStringLiteral("Senha"), m_state->senhaInput, true},
        {"confirmarSenhaInput", QStringLiteral("Confirmar Senha"), m_state->confirmarSenhaInput, true},
    };
    for (const Campo& campo : campos) {
        auto* caixa = new CaixaDeTextoCadastro(campo.hint, campo.value, campo.obscured);
        caixa->input()->setObjectName(QString::fromLatin1(campo.nome));
        cartao->addLinha(caixa);
    }

    auto* cadastrar = new BotaoContornado(QStringLiteral("Cadastrar"));
    cadastrar->setObjectName(QStringLiteral("cadastrarButton"));
    cartao->addLinha(cadastrar);
    // The stack is looked up at the click, not while building, when the form may not be inside one
    // yet. Without a stack the click does nothing.
    connect(cadastrar, &QPushButton::clicked, this, [this] {
        if (NavigationStack* stack = NavigationStack::of(this)) {
            stack->push(new LocalizacaoCadastro);
        }
    });

    auto* entrar = new TextoClicavel({{QStringLiteral("Já Possui uma conta? "), QColor::fromRgba(0xFF5C5C5Cu)},
                                      {QStringLiteral("Entre"), Theme::accent()}});
    entrar->setObjectName(QStringLiteral("entrarLink"));
    QFont negrito = entrar->font();
    negrito.setBold(true);
    negrito.setPixelSize(14);
    entrar->setFont(negrito);
    // The transparent border takes its 2 px all the time, so gaining focus only changes its colour
    // and the text does not move.
    entrar->setStyleSheet(QStringLiteral(
        "QLabel { padding: 2px 8px; border: 2px solid transparent; border-radius: 8px; }"
        "QLabel:focus { border-color: %1; }")
                              .arg(Theme::focusRingCss()));
    cartao->addLinha(entrar);
    connect(entrar, &TextoClicavel::clicked, this, [this] {
        if (NavigationStack* stack = NavigationStack::of(this)) {
            stack->push(new Login);
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cartao);
}
