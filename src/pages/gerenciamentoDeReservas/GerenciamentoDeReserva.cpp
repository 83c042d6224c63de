#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"

#include "app/MessageBar.h"
#include "app/Theme.h"
#include "core/Plural.h"
#include "models/ParkingSpaceKind.h"
#include "models/VagasFiltradas.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/BarraDeAtualizacao.h"
#include "pages/gerenciamentoDeReservas/BarraDeFiltros.h"
#include "pages/gerenciamentoDeReservas/EnvioDeAlteracoes.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "pages/gerenciamentoDeReservas/PainelDeVagas.h"
#include "pages/gerencimentoDePremios/GerenciamentoDePremios.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "pages/login/Login.h"
#include "widgets/Atalho.h"
#include "widgets/CircularProgress.h"
#include "widgets/ListaDeVagas.h"
#include "widgets/VagaMarcasDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QList<MenuLateral::Entry> entradasDoMenuDeReservas() {
    return {
        {QStringLiteral("Cadastro de Localizacao"), [] { return new LocalizacaoCadastro; }},
        {QStringLiteral("Gerenciamento de Premios"), [] { return new GerenciamentoDePremios; }},
        {QStringLiteral("Sair"), [] { return new Login; }, true},
    };
}

constexpr int ladoDaCaixa = 500;
constexpr int larguraDaBorda = 2;
constexpr int larguraDoPainel = 230;
constexpr int alturaDosFiltros = 36;

// A plain area in one colour, with a border of `largura` inside its edge when `borda` is
// valid.
class Fundo : public QWidget {
public:
    Fundo(QColor cor, QColor borda, int largura, QWidget* parent = nullptr)
        : QWidget(parent), m_cor(cor), m_borda(borda), m_largura(largura) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        if (largura > 0) {
            setContentsMargins(largura, largura, largura, largura);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (m_largura > 0 && m_borda.isValid()) {
            painter.fillRect(rect(), m_borda);
            painter.fillRect(rect().adjusted(m_largura, m_largura, -m_largura, -m_largura), m_cor);
        } else {
            painter.fillRect(rect(), m_cor);
        }
    }

private:
    QColor m_cor;
    QColor m_borda;
    int m_largura;
};

}  // namespace

GerenciamentoDeReserva::GerenciamentoDeReserva(QWidget* parent)
    : AdminScaffold(QStringLiteral("Gerenciamento de reservas"), entradasDoMenuDeReservas(), parent),
      m_state(new GerenciamentoDeReservaState(this)) {
    setObjectName(QStringLiteral("GerenciamentoDeReserva"));

    // White page and the box's accent border are painted, not set by style sheet or palette:
    // the screen stays on the stack all day, and a style sheet gives every widget under it a
    // style of its own, while a palette of its own makes the style cache the drop-down
    // list's pictures once per screen.
    auto* conteudo = new Fundo(QColor(Qt::white), QColor(), 0);
    conteudo->setObjectName(QStringLiteral("conteudoReservas"));

    m_caixa = new Fundo(QColor(Qt::white), Theme::accent(), larguraDaBorda, conteudo);
    m_caixa->setObjectName(QStringLiteral("caixaDeReservas"));
    m_caixa->setFixedSize(ladoDaCaixa, ladoDaCaixa);

    m_estabelecimentos = new QComboBox(m_caixa);
    m_estabelecimentos->setObjectName(QStringLiteral("estabelecimentoCombo"));
    m_estabelecimentos->setAccessibleName(QStringLiteral("Localização"));
    // On Linux a drop-down list is named by its current item; the description keeps what it is.
    m_estabelecimentos->setAccessibleDescription(QStringLiteral("Localização"));
    m_estabelecimentos->setMinimumHeight(36);
    // Also the location already shown: choosing it again loads it again.
    connect(m_estabelecimentos, &QComboBox::activated, m_state,
            &GerenciamentoDeReservaState::selecionarEstabelecimento);
    m_estabelecimentos->installEventFilter(this);

    m_progresso = new CircularProgress(Theme::accent(), 40, m_caixa);

    // A failed load says so where the spaces would be, and can be tried again.
    m_falha = new QWidget(m_caixa);
    m_falha->setObjectName(QStringLiteral("falhaDaCarga"));
    m_textoDaFalha = new QLabel(m_falha);
    m_textoDaFalha->setObjectName(QStringLiteral("textoDaFalha"));
    m_textoDaFalha->setWordWrap(true);
    m_textoDaFalha->setTextFormat(Qt::PlainText);
    m_textoDaFalha->setAlignment(Qt::AlignCenter);
    auto* tentar = new QPushButton(QStringLiteral("Tentar novamente"), m_falha);
    tentar->setObjectName(QStringLiteral("tentarNovamenteButton"));
    tentar->setAccessibleName(tentar->text());
    tentar->setAutoDefault(true);
    connect(tentar, &QPushButton::clicked, m_state, &GerenciamentoDeReservaState::tentarNovamente);
    auto* colunaDaFalha = new QVBoxLayout(m_falha);
    colunaDaFalha->addStretch(1);
    colunaDaFalha->addWidget(m_textoDaFalha);
    colunaDaFalha->addWidget(tentar, 0, Qt::AlignHCenter);
    colunaDaFalha->addStretch(1);
    m_falha->hide();

    m_atualizacao = new BarraDeAtualizacao(m_state, m_caixa);
    auto* linhaDoLocal = new QHBoxLayout;
    linhaDoLocal->setSpacing(6);
    linhaDoLocal->addWidget(m_estabelecimentos, 1);
    linhaDoLocal->addWidget(m_atualizacao);

    m_coluna = new QVBoxLayout(m_caixa);
    m_coluna->setContentsMargins(10, 10, 10, 2);
    m_coluna->setSpacing(8);
    m_coluna->addLayout(linhaDoLocal);
    m_coluna->addWidget(m_progresso, 1, Qt::AlignCenter);
    m_coluna->addWidget(m_falha, 1);

    montarArredores(conteudo);
    setContent(conteudo);

    connect(m_state, &GerenciamentoDeReservaState::estabelecimentosChanged, this,
            &GerenciamentoDeReserva::mostrarEstabelecimentos);
    connect(m_state, &GerenciamentoDeReservaState::estabelecimentoSelecionadoChanged, this,
            &GerenciamentoDeReserva::mostrarEstabelecimentos);
    connect(m_state, &GerenciamentoDeReservaState::loadingChanged, this, &GerenciamentoDeReserva::mostrarCarga);
    connect(m_state, &GerenciamentoDeReservaState::messageRequested, this, [this](const QString& text) {
        if (MessageBar* bar = MessageBar::of(this)) {
            bar->show(text);
        }
    });
    connect(m_state, &GerenciamentoDeReservaState::recuperacaoOferecida, this,
            &GerenciamentoDeReserva::perguntarRecuperacao);
    // F5 reads the shown location again, from anywhere on the screen but a dialog.
    Atalho::criar(QKeySequence(Qt::Key_F5), this, [this] { m_state->atualizar(); })
        ->setObjectName(QStringLiteral("atalhoAtualizar"));
    mostrarEstabelecimentos();
    mostrarCarga();
}

void GerenciamentoDeReserva::perguntarRecuperacao(int quantas, const QDateTime& maisRecente) {
    // Over the window, which waits for the answer; Escape answers nothing, as either answer
    // changes the edits for good.
    auto* pergunta = new QMessageBox(QMessageBox::Question, QStringLiteral("Alterações não salvas"),
                                     GerenciamentoDeReservaState::textoDaRecuperacao(quantas, maisRecente),
                                     QMessageBox::NoButton, window());
    pergunta->setObjectName(QStringLiteral("perguntaDeRecuperacao"));
    QPushButton* recuperar = pergunta->addButton(QStringLiteral("Recuperar"), QMessageBox::AcceptRole);
    recuperar->setObjectName(QStringLiteral("recuperarButton"));
    recuperar->setAccessibleName(recuperar->text());
    QPushButton* descartar = pergunta->addButton(QStringLiteral("Descartar"), QMessageBox::DestructiveRole);
    descartar->setObjectName(QStringLiteral("descartarGuardadasButton"));
    descartar->setAccessibleName(descartar->text());
    pergunta->setDefaultButton(recuperar);
    pergunta->setAttribute(Qt::WA_DeleteOnClose);
    connect(pergunta, &QMessageBox::buttonClicked, this, [this, recuperar, descartar](QAbstractButton* botao) {
        if (botao == recuperar) {
            m_state->recuperarAlteracoes();
        } else if (botao == descartar) {
            m_state->descartarAlteracoesGuardadas();
        }
    });
    pergunta->open();
}

void GerenciamentoDeReserva::mostrarEstabelecimentos() {
    const QList<LocationModel>& locations = m_state->estabelecimentos();
    const auto mesmosNomes = [&] {
        if (m_estabelecimentos->count() != locations.size()) {
            return false;
        }
        for (int i = 0; i < m_estabelecimentos->count(); ++i) {
            if (m_estabelecimentos->itemText(i) != locations.at(i).name()) {
                return false;
            }
        }
        return true;
    };
    if (!mesmosNomes()) {
        const QSignalBlocker blocker(m_estabelecimentos);
        m_estabelecimentos->clear();
        for (const LocationModel& location : locations) {
            m_estabelecimentos->addItem(location.name());
        }
    }
    if (m_estabelecimentos->currentIndex() != m_state->estabelecimentoSelecionado()) {
        const QSignalBlocker blocker(m_estabelecimentos);
        m_estabelecimentos->setCurrentIndex(m_state->estabelecimentoSelecionado());
    }
    // With no locations the list has nothing to offer and cannot be opened.
    m_estabelecimentos->setEnabled(m_estabelecimentos->count() > 0);
}

void GerenciamentoDeReserva::mostrarCarga() {
    const bool loading = m_state->isLoading();
    const bool falhou = !m_state->falhaDaCarga().isNull();
    if (!loading && !m_areaDasVagas) {
        criarAreaDasVagas();
    }
    m_textoDaFalha->setText(m_state->falhaDaCarga());
    m_textoDaFalha->setAccessibleName(m_state->falhaDaCarga());
    m_falha->setVisible(loading && falhou);
    m_progresso->setVisible(loading && !falhou);
    if (m_areaDasVagas) {
        m_areaDasVagas->setVisible(!loading);
    }
}

void GerenciamentoDeReserva::criarAreaDasVagas() {
    m_areaDasVagas = new QWidget(m_caixa);
    m_areaDasVagas->setObjectName(QStringLiteral("areaDasVagas"));
    m_lista = new ListaDeVagas(m_state->visiveis(),
                               [this](ParkingSpaceModel vaga) { m_state->editarVaga(std::move(vaga)); },
                               m_areaDasVagas);
    m_lista->setOnDescartarVaga([this](const QString& id) { m_state->descartarAlteracao(id); });
    m_lista->setOnResolverConflito([this](const QStringList& ids, bool manter) {
        if (manter) {
            m_state->manterMinhaAlteracao(ids);
        } else {
            m_state->usarValorDaApi(ids);
        }
    });
    m_legenda = buildLegenda();
    m_legenda->setParent(m_areaDasVagas);
    criarBotaoSalvar();
    QWidget* envio = criarEnvio();

    auto* salvarLinha = new QHBoxLayout;
    salvarLinha->setSpacing(0);
    salvarLinha->addStretch(1);
    salvarLinha->addWidget(m_salvar);
    salvarLinha->addWidget(envio);
    salvarLinha->addStretch(1);

    auto* layout = new QVBoxLayout(m_areaDasVagas);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(m_lista, 1);
    layout->addWidget(m_legenda);
    layout->addLayout(salvarLinha);
    m_coluna->addWidget(m_areaDasVagas, 1);

    criarArredores();
    // The marks of selected and pending spaces.
    m_lista->setItemDelegate(new VagaMarcasDelegate(m_lista));
    m_painel->setLista(m_lista);
    ordenarTeclado();
}

void GerenciamentoDeReserva::criarBotaoSalvar() {
    m_salvar = new QPushButton(QStringLiteral("Salvar Alterações"), m_areaDasVagas);
    m_salvar->setObjectName(QStringLiteral("salvarAlteracoesButton"));
    m_salvar->setAccessibleName(QStringLiteral("Salvar Alterações"));
    m_salvar->setCursor(Qt::PointingHandCursor);
    m_salvar->setAutoDefault(true);  // Enter on the focused button presses it
    // Ctrl+S from anywhere on the screen while the button shows, never while a dialog is
    // open; the tooltip and the description name it.
    const QKeySequence salvar(QKeySequence::Save);
    Atalho::criar(salvar, m_salvar, [this] { m_salvar->click(); });
    const QString atalho = Atalho::texto(salvar);
    m_salvar->setToolTip(QStringLiteral("Salvar Alterações (%1)").arg(atalho));
    m_salvar->setAccessibleDescription(QStringLiteral("Atalho: %1").arg(atalho));
    m_salvar->setStyleSheet(QStringLiteral(
        "QPushButton { background: %1; color: white; border: 2px solid %1; border-radius: 8px;"
        " padding: 8px 20px; font-size: 14px; font-weight: 600; }"
        "QPushButton:hover { background: #24605C; }"
        "QPushButton:pressed { background: #1D524F; }"
        "QPushButton:focus { border-color: %2; }")
                                .arg(Theme::strongAccentCss(), Theme::focusRingCss()));
    connect(m_salvar, &QPushButton::clicked, m_state, &GerenciamentoDeReservaState::salvarAlteracoes);
}

// While a pass sends: how far it has come, and a way to stop it.
QWidget* GerenciamentoDeReserva::criarEnvio() {
    auto* envio = new QWidget(m_areaDasVagas);
    envio->setObjectName(QStringLiteral("envioEmAndamento"));
    auto* textoDoEnvio = new QLabel(envio);
    textoDoEnvio->setObjectName(QStringLiteral("textoDoEnvio"));
    auto* barraDoEnvio = new QProgressBar(envio);
    barraDoEnvio->setObjectName(QStringLiteral("barraDoEnvio"));
    barraDoEnvio->setAccessibleName(QStringLiteral("Envio das alterações"));
    barraDoEnvio->setTextVisible(false);
    barraDoEnvio->setFixedWidth(110);
    m_pararEnvio = new QPushButton(QStringLiteral("Parar envio"), envio);
    m_pararEnvio->setObjectName(QStringLiteral("pararEnvioButton"));
    m_pararEnvio->setAccessibleName(m_pararEnvio->text());
    m_pararEnvio->setAutoDefault(true);
    connect(m_pararEnvio, &QPushButton::clicked, m_state->envio(), &EnvioDeAlteracoes::parar);
    auto* linhaDoEnvio = new QVBoxLayout(envio);
    linhaDoEnvio->setContentsMargins(8, 0, 0, 0);
    linhaDoEnvio->setSpacing(2);
    auto* progresso = new QHBoxLayout;
    progresso->setSpacing(6);
    progresso->addWidget(barraDoEnvio);
    progresso->addWidget(m_pararEnvio);
    linhaDoEnvio->addWidget(textoDoEnvio);
    linhaDoEnvio->addLayout(progresso);
    envio->hide();
    connect(m_state->envio(), &EnvioDeAlteracoes::enviandoAlterado, envio, [this, envio](bool enviando) {
        // "Parar envio" goes away with the pass: the keyboard returns to "Salvar Alterações"
        // instead of falling to whatever control comes next.
        if (!enviando && envio->isAncestorOf(QApplication::focusWidget())) {
            m_salvar->setFocus(Qt::OtherFocusReason);
        }
        envio->setVisible(enviando);
    });
    connect(m_state->envio(), &EnvioDeAlteracoes::progresso, envio,
            [textoDoEnvio, barraDoEnvio](int enviados, int total) {
                const QString texto =
                    Plural::frase(total, QStringLiteral("Enviando %1 de %n"), QStringLiteral("Enviando %1 de %n"))
                        .arg(Plural::numero(enviados));
                textoDoEnvio->setText(texto);
                textoDoEnvio->setAccessibleName(texto);
                barraDoEnvio->setRange(0, qMax(total, 1));
                barraDoEnvio->setValue(enviados);
                barraDoEnvio->setAccessibleDescription(texto);
            });
    return envio;
}

// Keyboard order, as the eye reads the screen: the top bar, the search and filter row above
// the box, the box from top to bottom (the location with "Atualizar" and its interval beside
// it, a failed load's "Tentar novamente" or the grid, saving), then the panel beside it. The
// filter row and the panel are made after the box, each with its controls in a run of the
// chain of its own: the box's controls move from before the filter row to after it.
void GerenciamentoDeReserva::ordenarTeclado() {
    const QList<QWidget*> depoisDosFiltros{m_estabelecimentos,
                                           m_atualizacao->atualizar(),
                                           m_atualizacao->intervalo(),
                                           m_falha->findChild<QPushButton*>(QStringLiteral("tentarNovamenteButton")),
                                           m_lista,
                                           m_salvar,
                                           m_pararEnvio,
                                           m_painel->editarSelecionadas()};
    QWidget* anterior = m_filtros->limpar();
    for (QWidget* proximo : depoisDosFiltros) {
        setTabOrder(anterior, proximo);
        anterior = proximo;
    }
}

void GerenciamentoDeReserva::montarArredores(QWidget* conteudo) {
    // The box stays in the middle: an empty column as wide as the panel on its other side.
    // The filter row and the panel are made with the grid, once the locations have loaded
    // (a screen whose first load fails costs no more than before).
    m_arredores = new QGridLayout(conteudo);
    m_arredores->setContentsMargins(16, 16, 16, 16);
    m_arredores->setHorizontalSpacing(16);
    m_arredores->setVerticalSpacing(12);
    m_arredores->setRowStretch(0, 1);
    m_arredores->setRowStretch(3, 1);
    m_arredores->setRowMinimumHeight(1, alturaDosFiltros);
    m_arredores->setColumnStretch(0, 1);
    m_arredores->setColumnStretch(4, 1);
    m_arredores->setColumnMinimumWidth(1, larguraDoPainel);
    m_arredores->setColumnMinimumWidth(3, larguraDoPainel);
    m_arredores->addWidget(m_caixa, 2, 2);
}

void GerenciamentoDeReserva::criarArredores() {
    QWidget* conteudo = m_caixa->parentWidget();
    m_filtros = new BarraDeFiltros(m_state, conteudo);
    m_filtros->setFixedHeight(alturaDosFiltros);
    m_painel = new PainelDeVagas(m_state, conteudo);
    m_painel->setFixedSize(larguraDoPainel, ladoDaCaixa - 2 * larguraDaBorda - 10);
    m_arredores->addWidget(m_filtros, 1, 1, 1, 3);
    m_arredores->addWidget(m_painel, 2, 3, Qt::AlignBottom);
    m_filtros->show();
    m_painel->show();
}

int GerenciamentoDeReserva::alteracoesPendentes() const {
    return m_state->quantidadePendente();
}

void GerenciamentoDeReserva::descartarAlteracoesPendentes() {
    m_state->abandonarAlteracoes();
}

QWidget* GerenciamentoDeReserva::buildLegenda() {
    auto* legenda = new QWidget;
    legenda->setObjectName(QStringLiteral("legenda"));
    auto* linha = new QHBoxLayout(legenda);
    linha->setContentsMargins(8, 8, 8, 8);
    linha->setSpacing(16);
    linha->addStretch(1);
    for (const ParkingSpaceKind::LegendEntry& entrada : ParkingSpaceKind::legend()) {
        linha->addWidget(buildLegendaItem(QColor::fromRgba(entrada.argb), entrada.label));
    }
    linha->addStretch(1);
    return legenda;
}

QWidget* GerenciamentoDeReserva::buildLegendaItem(const QColor& cor, const QString& rotulo) {
    auto* item = new QWidget;
    item->setObjectName(QStringLiteral("legendaItem"));
    item->setAccessibleName(rotulo);
    auto* circulo = new QLabel(item);
    circulo->setObjectName(QStringLiteral("legendaCor"));
    circulo->setFixedSize(16, 16);
    circulo->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(cor.name()));
    auto* texto = new QLabel(rotulo, item);
    texto->setObjectName(QStringLiteral("legendaRotulo"));
    auto* linha = new QHBoxLayout(item);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(8);
    linha->addWidget(circulo);
    linha->addWidget(texto);
    return item;
}

bool GerenciamentoDeReserva::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_estabelecimentos && event->type() == QEvent::Wheel) {
        event->ignore();
        return true;
    }
    return AdminScaffold::eventFilter(watched, event);
}
