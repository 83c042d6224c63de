/*
 * Drives the prize screen through its real widgets and checks the resulting product list, cards,
 * count line, messages and picture requests. A test builds a Janela, which opens a window on a
 * fresh prize screen, fills the inputs, clicks buttons by object name, and then compares the
 * state's products with the cards on show. One scripted HTTP server is shared by all the tests, so
 * its recorded requests add up over the run; tests therefore compare against an earlier count or
 * look for a path of their own. The environment and locator setup in initTestCase() has to come
 * before any Janela.
 */
#include "app/AppRoot.h"
#include "app/EditableText.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/gerencimentoDePremios/CartaoDePremio.h"
#include "pages/gerencimentoDePremios/GerenciamentoDePremios.h"
#include "pages/gerencimentoDePremios/HomeGerenciamentoDePremios.h"
#include "pages/gerencimentoDePremios/HomeGerenciamentoDePremiosState.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "widgets/AppBarPersonalizado.h"
#include "widgets/CampoComRotulo.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <memory>

namespace {

using Produto = HomeGerenciamentoDePremiosState::Produto;

const QString preencha = QStringLiteral("Por favor, preencha todos os campos.");

// Takes the bottom entry of the prize screen's inner stack rather than its top, so it still finds
// the home screen after other screens have been pushed over it.
HomeGerenciamentoDePremios* homeOf(GerenciamentoDePremios* premios) {
    return qobject_cast<HomeGerenciamentoDePremios*>(premios->root()->stack()->widget(0));
}

// A window whose first screen is a prize screen, with the messages of the prize screen's
// own bar.
struct Janela {
    // Owns the window, and through it the screens that the two raw pointers below refer to;
    // neither may be used after root is gone.
    std::unique_ptr<AppRoot> root;
    GerenciamentoDePremios* premios = nullptr;
    HomeGerenciamentoDePremios* home = nullptr;
    // Shared with the connection's lambda. Members are destroyed in reverse order, so this
    // reference goes before root does, and the lambda's copy keeps the list alive for a message
    // shown during teardown.
    std::shared_ptr<QStringList> mensagens = std::make_shared<QStringList>();

    Janela() {
        root = std::make_unique<AppRoot>([] { return new GerenciamentoDePremios; });
        premios = qobject_cast<GerenciamentoDePremios*>(root->stack()->top());
        home = homeOf(premios);
        root->resize(1120, 760);
        root->show();
        auto lista = mensagens;
        // Listens to the bar of the prize screen's own inner root. The outer window has another
        // root, and connecting to that one's bar would miss these messages.
        QObject::connect(premios->root()->messageBar(), &MessageBar::shown, root.get(),
                         [lista](const QString& text) { lista->append(text); });
    }

    HomeGerenciamentoDePremiosState* state() const { return home->state(); }

    // Only sets the texts, without submitting, so a test can alter one input before clicking. The
    // field order matches textos().
    void preencher(const Produto& p) {
        state()->nomePremioInput->setText(p.nome);
        state()->quantidadeInput->setText(p.quantidade);
        state()->valorPremioInput->setText(p.valor);
        state()->validadePremioInput->setText(p.validade);
        state()->urlImagemInput->setText(p.imagem);
    }

    // Name, quantity, value, validity and image address, in that order; after a successful add or
    // a clear, tests expect five empty strings here.
    QStringList textos() const {
        return {state()->nomePremioInput->text(), state()->quantidadeInput->text(), state()->valorPremioInput->text(),
                state()->validadePremioInput->text(), state()->urlImagemInput->text()};
    }

    // Searches the whole tree beneath the home screen, so `nome` must be the object name of an
    // existing button there.
    void clicar(const char* nome) {
        QTest::mouseClick(home->findChild<QPushButton*>(QString::fromLatin1(nome)), Qt::LeftButton);
    }

    void adicionar(const Produto& p) {
        preencher(p);
        clicar("adicionarProduto");
    }

    // The cards on show, in list order (replaced cards wait hidden for their deletion).
    QList<CartaoDePremio*> cartoes() const {
        QList<CartaoDePremio*> result;
        for (CartaoDePremio* c : home->findChildren<CartaoDePremio*>()) {
            // isHidden() is true only for a widget hidden explicitly, so a card does not drop out
            // merely because an ancestor is not on screen, as it would with isVisible().
            if (!c->isHidden()) {
                result.append(c);
            }
        }
        return result;
    }

    QString contagem() const { return home->findChild<QLabel*>(QStringLiteral("contagemPremios"))->text(); }
};

// The default image address is an ftp one, for which the picture test expects no request. Tests
// about the list can thus add products without queueing server replies or disturbing request
// counts.
Produto produto(const QString& nome, const QString& imagem = QStringLiteral("ftp://fotos.example/p.png")) {
    return {nome, QStringLiteral("3"), QStringLiteral("R$ 10"), QStringLiteral("31/12"), imagem};
}

QString nomeDoCartao(CartaoDePremio* cartao) {
    return cartao->findChild<QLabel*>(QStringLiteral("nomePremio"))->text();
}

// Encodes a small solid picture in memory, giving the tests a body that really decodes without
// needing an image file.
QByteArray png() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

class TstPremios : public QObject {
    Q_OBJECT
    ScriptedServer server;

    // Counts exact matches of the request target since the server started, not since the test
    // began, so the path asked about should be used by one test alone.
    int pedidosPara(const QByteArray& target) const {
        int count = 0;
        for (const RecordedRequest& request : server.requests()) {
            count += request.target == target ? 1 : 0;
        }
        return count;
    }

private Q_SLOTS:
    // QtTest runs this once before the other tests. The address is set before setupLocator() so
    // that whatever reads the variable from then on gets the scripted server. The short message
    // duration lets a test wait for several messages within QTRY_COMPARE's default five seconds.
    void initTestCase() {
        qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
        MessageBar::durationMs = 20;
        setupLocator();
    }

    void anEmptyInputShowsTheMessageAndKeepsTheTexts_data() {
        QTest::addColumn<int>("vazio");
        // The bound must equal the size of the `inputs` array in the test, because the row number
        // is used as an index into it.
        for (int i = 0; i < 5; ++i) {
            QTest::addRow("input %d empty", i) << i;
        }
    }

    void anEmptyInputShowsTheMessageAndKeepsTheTexts() {
        QFETCH(int, vazio);
        Janela janela;
        janela.preencher(produto(QStringLiteral("Caneca")));
        const std::array<EditableText*, 5> inputs{janela.state()->nomePremioInput, janela.state()->quantidadeInput,
                                                  janela.state()->valorPremioInput, janela.state()->validadePremioInput,
                                                  janela.state()->urlImagemInput};
        // Row 2, for example, empties valorPremioInput and leaves the other four filled, so one
        // missing text must be enough to refuse the product.
        inputs[static_cast<std::size_t>(vazio)]->clear();
        // Taken after the clearing, so the later comparison proves that a refused add neither
        // wipes nor restores any input.
        const QStringList antes = janela.textos();
        janela.clicar("adicionarProduto");
        janela.clicar("adicionarProduto");
        // Two clicks must give two messages: a repeat of the same text is neither merged nor
        // dropped. The wait allows for the second one appearing later.
        QTRY_COMPARE(*janela.mensagens, (QStringList{preencha, preencha}));
        QCOMPARE(janela.textos(), antes);
        QVERIFY(janela.state()->produtos().isEmpty());
        QCOMPARE(janela.contagem(), QStringLiteral("Você possui 0 prêmios adicionados"));
    }

    // The check is for empty text, without trimming: a single space in each input passes, is
    // stored unchanged, and the inputs are emptied as after any accepted add.
    void blanksCountAsFilled() {
        Janela janela;
        const QString blank = QStringLiteral(" ");
        janela.adicionar({blank, blank, blank, blank, blank});
        QCOMPARE(janela.state()->produtos(), (QList<Produto>{{blank, blank, blank, blank, blank}}));
        QCOMPARE(janela.textos(), QStringList(5, QString()));
        QCOMPARE(janela.contagem(), QStringLiteral("Você possui 1 prêmio adicionado"));
        QCOMPARE(janela.cartoes().size(), 1);
        // The expected text ends in two spaces: one belongs to the label after the colon, the
        // other is the blank quantity itself.
        QCOMPARE(janela.cartoes()[0]->findChild<QLabel*>(QStringLiteral("quantidadePremio"))->text(),
                 QStringLiteral("Quantidade:  "));
        QVERIFY(janela.mensagens->isEmpty());
    }

    void typedTextsGoThroughTheFloatingLabelInputs() {
        Janela janela;
        auto* nome = janela.home->findChild<CampoComRotulo*>(QStringLiteral("nomePremioInput"));
        QVERIFY(!nome->rotuloFlutuando());
        QTest::keyClicks(nome, QStringLiteral("Caneca"));
        QVERIFY(nome->rotuloFlutuando());
        QTest::keyClick(nome, Qt::Key_Return);
        QCOMPARE(janela.state()->nomePremioInput->text(), QStringLiteral("Caneca"));
        QVERIFY(janela.state()->produtos().isEmpty());
        // The other four inputs are empty, so the product list would stay empty even if Return
        // submitted the form. The absence of the "fill in all fields" message is what shows that
        // it did not.
        QVERIFY(janela.mensagens->isEmpty());
    }

    void deletingTheSecondOfThree() {
        Janela janela;
        for (const QString& nome : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            janela.adicionar(produto(nome));
        }
        QCOMPARE(janela.cartoes().size(), 3);
        // cartoes() is called again at each step instead of keeping pointers, since a change to
        // the list can replace the cards. Index 1 is B here.
        QTest::mouseClick(janela.cartoes()[1]->botaoExcluir(), Qt::LeftButton);
        QCOMPARE(janela.state()->produtos(), (QList<Produto>{produto(QStringLiteral("A")), produto(QStringLiteral("C"))}));
        QCOMPARE(janela.cartoes().size(), 2);
        QCOMPARE(nomeDoCartao(janela.cartoes()[0]), QStringLiteral("A"));
        QCOMPARE(nomeDoCartao(janela.cartoes()[1]), QStringLiteral("C"));
        QCOMPARE(janela.contagem(), QStringLiteral("Você possui 2 prêmios adicionados"));
        // Positions follow the list as it is now; Enter on the focused button works as a click.
        janela.cartoes()[1]->botaoExcluir()->setFocus();
        // C began at index 2 and is now at 1. A button that remembered its old position would
        // point past the end of the two-item list; deleting by current position leaves just A.
        QTest::keyClick(janela.cartoes()[1]->botaoExcluir(), Qt::Key_Return);
        QCOMPARE(janela.state()->produtos(), QList<Produto>{produto(QStringLiteral("A"))});
    }

    void clearingAnEmptyListStillWritesTheLine() {
        Janela janela;
        janela.state()->nomePremioInput->setText(QStringLiteral("meio digitado"));
        DiagnosticsCapture capture;
        janela.clicar("limparTudo");
        // The line is written even though there was no product to remove, and the half-typed name
        // is cleared as well.
        QCOMPARE(capture.lines, QStringList{QStringLiteral("Todos os campos foram limpos.")});
        QCOMPARE(janela.textos(), QStringList(5, QString()));

        janela.adicionar(produto(QStringLiteral("A")));
        janela.adicionar(produto(QStringLiteral("B")));
        janela.clicar("limparTudo");
        QVERIFY(janela.state()->produtos().isEmpty());
        QVERIFY(janela.cartoes().isEmpty());
        // One line per click on "limparTudo"; the two adds in between must write none.
        QCOMPARE(capture.lines.size(), 2);
        QVERIFY(janela.mensagens->isEmpty());
    }

    void picturesThatCannotBeLoadedShowTheErrorIcon_data() {
        QTest::addColumn<QString>("caminho");  // empty: no request is made
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        const QString base = server.baseUrl();
        // The body is a valid picture, so the status alone has to cause the failure.
        QTest::newRow("404") << QStringLiteral("/faltando.png") << base + QStringLiteral("/faltando.png") << 404
                             << QByteArray("image/png") << png();
        QTest::newRow("not a picture") << QStringLiteral("/texto.png") << base + QStringLiteral("/texto.png") << 200
                                       << QByteArray("text/plain") << QByteArray("isto não é uma imagem");
        // Starts with a valid picture and appends 10 * 1024 * 1024 = 10,485,760 zero bytes, so the
        // total passes 10 MB by the length of the picture.
        QTest::newRow("over 10 MB") << QStringLiteral("/grande.png") << base + QStringLiteral("/grande.png") << 200
                                    << QByteArray("image/png") << png() + QByteArray(10 * 1024 * 1024, '\0');
        // In this row and the next the status, type and body are placeholders, since no reply is
        // queued when `caminho` is empty.
        QTest::newRow("ftp") << QString() << QStringLiteral("ftp://127.0.0.1/p.png") << 0 << QByteArray() << QByteArray();
        QTest::newRow("not an address") << QString() << QStringLiteral("foto do prêmio") << 0 << QByteArray()
                                        << QByteArray();
    }

    void picturesThatCannotBeLoadedShowTheErrorIcon() {
        QFETCH(QString, caminho);
        QFETCH(QString, endereco);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        const int antes = static_cast<int>(server.requests().size());
        if (!caminho.isEmpty()) {
            // Queued only when a request is expected; an unused reply would stay in the shared
            // server and be handed to a later test.
            server.enqueue(ScriptedResponse::json(status, body, contentType));
        }
        Janela janela;
        janela.adicionar(produto(QStringLiteral("Boné"), endereco));
        QLabel* figura = janela.cartoes().value(0)->figura();
        QTRY_COMPARE(figura->accessibleName(), QStringLiteral("Imagem indisponível"));
        // The error state must still draw something: the label holds an icon rather than an empty
        // pixmap.
        QVERIFY(!figura->pixmap().isNull());
        QCOMPARE(nomeDoCartao(janela.cartoes()[0]), QStringLiteral("Boné"));
        QCOMPARE(janela.state()->produtos().size(), 1);
        // A difference from the count taken at the start, because earlier rows have already left
        // requests in the server.
        QCOMPARE(static_cast<int>(server.requests().size()) - antes, caminho.isEmpty() ? 0 : 1);
    }

    void aPictureIsFetchedOncePerAddress() {
        server.enqueue(ScriptedResponse::json(200, png(), "image/png"));
        const QString endereco = server.baseUrl() + QStringLiteral("/premio.png");
        Janela janela;
        janela.adicionar(produto(QStringLiteral("A"), endereco));
        QLabel* figura = janela.cartoes().value(0)->figura();
        // Read straight after the click, before the wait below gives the reply time to arrive.
        QCOMPARE(figura->accessibleName(), QStringLiteral("Carregando imagem"));
        QTRY_COMPARE(figura->accessibleName(), QStringLiteral("Imagem do prêmio"));
        QVERIFY(!figura->pixmap().isNull());

        // New cards for the same address, a redraw and a deletion fetch nothing more.
        janela.adicionar(produto(QStringLiteral("B"), endereco));
        // Forces the screen to paint, which would expose a fetch tied to drawing.
        janela.home->grab();
        QTest::mouseClick(janela.cartoes()[0]->botaoExcluir(), Qt::LeftButton);
        // With A deleted, index 0 is B's card. It is checked without waiting, so its picture must
        // already be there and not be loading again.
        QCOMPARE(janela.cartoes()[0]->figura()->accessibleName(), QStringLiteral("Imagem do prêmio"));
        QCOMPARE(pedidosPara("/premio.png"), 1);
    }

    void prizeScreensHaveTheirOwnStackAndList() {
        Janela janela;
        QCOMPARE(janela.home->appBar()->titulo(), QStringLiteral("Gerencimaneto de premios"));
        QCOMPARE(janela.home->menu()->labels(),
                 (QStringList{QStringLiteral("Gerenciamento de reservas"), QStringLiteral("Cadastro de Localização"),
                              QStringLiteral("Sair")}));
        janela.adicionar(produto(QStringLiteral("A")));
        NavigationStack* interna = janela.premios->root()->stack();

        // choose() takes the position in the label list checked above: 0 is the reservations
        // entry, 1 the location registration.
        janela.home->menu()->choose(0);
        QVERIFY(qobject_cast<GerenciamentoDeReserva*>(interna->top()));
        janela.home->menu()->choose(1);
        auto* localizacao = qobject_cast<LocalizacaoCadastro*>(interna->top());
        QVERIFY(localizacao);
        // Home, reservations and registration make three on the inner stack, while the outer stack
        // still holds just the prize screen.
        QCOMPARE(interna->depth(), 3);
        QCOMPARE(janela.root->stack()->depth(), 1);

        // The registration screen's prize entry opens a second prize screen inside the first one's root.
        localizacao->menu()->choose(1);
        auto* segunda = qobject_cast<GerenciamentoDePremios*>(interna->top());
        QVERIFY(segunda);
        HomeGerenciamentoDePremios* segundaHome = homeOf(segunda);
        QVERIFY(segundaHome->state()->produtos().isEmpty());
        QCOMPARE(janela.state()->produtos().size(), 1);
        // Looking up the bar from a widget inside the second screen must find that screen's own,
        // so its messages do not appear on the first one's bar.
        QCOMPARE(MessageBar::of(segundaHome), segunda->root()->messageBar());
        QVERIFY(segunda->root()->messageBar() != janela.premios->root()->messageBar());
    }
};

// Supplies a main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstPremios)
#include "tst_premios.moc"
