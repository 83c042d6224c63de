/*
 * Drives the location registration screen from its six inputs to the request the API receives and
 * the line the administrator reads. A test fills a Janela, presses the button, then spins the
 * event loop until a line of the sending appears in the captured diagnostics; that line, the
 * message bar and the requests recorded by the server are compared. The server, the token storage
 * and the locator outlive the single tests, so init() resets the answer and the token, and tests
 * count requests from a starting point or look at the last one.
 */
#include "app/AppRoot.h"
#include "app/EditableText.h"
#include "app/Locator.h"
#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "app/SetupLocator.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"
#include "pages/localizacao/LocalizacaoCadastro.h"
#include "pages/localizacao/LocalizacaoCadastroState.h"
#include "services/StorageService.h"
#include "widgets/AppBarPersonalizado.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QUuid>
#include <QTest>

#include <memory>

namespace {

// The three prefixes tell the outcomes apart: the API answered with something other than 200, the
// request never left, or it left and no valid answer came back. linhasDoEnvio() recognises lines
// by them.
const QString falha = QStringLiteral("Falha ao enviar dados: ");
const QString naoEnviados = QStringLiteral("Dados não enviados: ");
const QString semResposta = QStringLiteral("Sem resposta válida da API: ");

// The six inputs, in the order of the form's state.
struct Formulario {
    // The defaults make a registration that is accepted as it stands, so a test changes just the
    // input it is about. They are texts, as in the form's boxes; turning them into numbers is part
    // of what is tested.
    QString tempoLr = QStringLiteral("15");
    QString taxaReserva = QStringLiteral("1");
    QString nome = QStringLiteral("Centro");
    QString endereco = QStringLiteral("Rua A, 10");
    QString taxaCancelamento = QStringLiteral("2.5");
    QString taxaCustoHora = QStringLiteral("5");
};

// A window whose first screen is a registration screen, with the messages its bar shows.
struct Janela {
    std::unique_ptr<AppRoot> root;
    // Becomes null by itself when the screen is deleted, which a test relies on after deleting the
    // screen under a living window.
    QPointer<LocalizacaoCadastro> tela;
    // Shared with the slot connected in the constructor. Members go in reverse order, so this
    // pointer is released before root is destroyed; the slot's own copy keeps the list valid for a
    // message shown that late.
    std::shared_ptr<QStringList> mensagens = std::make_shared<QStringList>();

    Janela() {
        root = std::make_unique<AppRoot>([] { return new LocalizacaoCadastro; });
        tela = qobject_cast<LocalizacaoCadastro*>(root->stack()->top());
        root->resize(1120, 760);
        root->show();
        auto lista = mensagens;
        // The slot captures the list and not this, so it does not depend on where the Janela
        // lives. With root as the context object the connection ends together with the window.
        QObject::connect(root->messageBar(), &MessageBar::shown, root.get(),
                         [lista](const QString& text) { lista->append(text); });
    }

    // Writes straight into the screen's state, without key events; digitar() takes the longer way
    // through the boxes. Texts that were there before are replaced.
    void preencher(const Formulario& f) {
        LocalizacaoCadastroState* s = tela->state();
        s->tempoLrInput->setText(f.tempoLr);
        s->taxaReservaInput->setText(f.taxaReserva);
        s->nomeLocalizacaoInput->setText(f.nome);
        s->enderecoInput->setText(f.endereco);
        s->taxaCancelamentoInput->setText(f.taxaCancelamento);
        s->taxaCustoHoraInput->setText(f.taxaCustoHora);
    }

    // Types the six texts into the form's boxes, key by key.
    void digitar(const Formulario& f) {
        const QList<QPair<const char*, QString>> campos = {
            {"tempoLrInput", f.tempoLr},         {"taxaReservaInput", f.taxaReserva},
            {"nomeLocalizacaoInput", f.nome},    {"enderecoInput", f.endereco},
            {"taxaCancelamentoInput", f.taxaCancelamento}, {"taxaCustoHoraInput", f.taxaCustoHora}};
        for (const auto& [nome, texto] : campos) {
            auto* caixa = tela->findChild<QLineEdit*>(QString::fromLatin1(nome));
            // QVERIFY2 returns from this helper alone: a missing box marks the test as failed, yet
            // the caller carries on with the boxes after it left empty.
            QVERIFY2(caixa, nome);
            caixa->setFocus();
            // Typing adds to what a box already holds, so this expects a fresh screen, unlike
            // preencher(), which replaces the texts.
            QTest::keyClicks(caixa, texto);
        }
    }

    void cadastrar() {
        QTest::mouseClick(tela->findChild<QPushButton*>(QStringLiteral("cadastrarButton")), Qt::LeftButton);
    }
};

// The lines of the registration among the diagnostic output.
QStringList linhasDoEnvio(const DiagnosticsCapture& capture) {
    // Other code may write to the diagnostics too, such as the reservation screen that opens
    // meanwhile, so lines are picked by how they start. A refusal with an empty body still counts:
    // its line is the bare prefix.
    QStringList result;
    for (const QString& line : capture.lines) {
        if (line.startsWith(QStringLiteral("Dados enviados")) || line.startsWith(falha) ||
            line.startsWith(naoEnviados) || line.startsWith(semResposta)) {
            result.append(line);
        }
    }
    return result;
}

}  // namespace

class TstLocalizacaoCadastro : public QObject {
    Q_OBJECT
    ScriptedServer server;

    // Looked up at each call, since the locator is filled in initTestCase(), after this object has
    // been built. A token saved here is the one the registration sends.
    StorageService& storage() { return locator().get<StorageService>(); }

    // Registration requests only: the reservation screen that opens may load its own data.
    QList<RecordedRequest> envios() const {
        QList<RecordedRequest> result;
        for (const RecordedRequest& request : server.requests()) {
            // The target is compared whole, so "/Location" with a query or a longer path would not
            // count as a registration.
            if (request.target == "/Location") {
                result.append(request);
            }
        }
        return result;
    }

    // Fills, presses "Cadastrar" and waits for the sending's line.
    QString enviar(Janela& janela, const Formulario& formulario, DiagnosticsCapture& capture) {
        // The capture must exist before the press and hold no earlier line of a sending, or the
        // wait would end at once with the old one. If no line comes in time, value(0) gives an
        // empty string and the caller's comparison fails instead of reading past the end.
        janela.preencher(formulario);
        janela.cadastrar();
        testsupport::spinUntil([&] { return !linhasDoEnvio(capture).isEmpty(); });
        return linhasDoEnvio(capture).value(0);
    }

private Q_SLOTS:
    void initTestCase() {
        qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8());
        MessageBar::durationMs = 20;
        setupLocator();
    }

    // Runs before each test and each data row. Tests leave other default answers behind, and two
    // of them replace or delete the token, so without this reset the result would depend on their
    // order.
    void init() {
        server.setDefault(ScriptedResponse::json(200, "{}"));
        QVERIFY(!runTask(storage().saveToken(QStringLiteral("tok-loc"))).failed);
    }

    void sendsTheLocationAsTypedAndOpensTheReservationScreen() {
        Janela janela;
        QCOMPARE(janela.tela->appBar()->titulo(), QStringLiteral("Cadastro de Localizaçâo"));
        QCOMPARE(janela.tela->menu()->labels(),
                 (QStringList{QStringLiteral("Gerenciamento de Reservas"), QStringLiteral("Gerenciamento de Premios"),
                              QStringLiteral("Sair")}));
        // The name goes in through its box; names keep their blanks, numbers may have them around.
        auto* nome = janela.tela->findChild<QLineEdit*>(QStringLiteral("nomeLocalizacaoInput"));
        QCOMPARE(nome->placeholderText(), QStringLiteral("Nome localização"));
        Formulario f;
        f.tempoLr = QStringLiteral(" 15 ");
        f.taxaCancelamento = QStringLiteral("\t2.5");
        f.taxaReserva = QStringLiteral("1 ");
        f.taxaCustoHora = QStringLiteral(" 5");
        f.endereco = QStringLiteral(" Rua das Flores, 10 ");
        janela.preencher(f);
        // preencher() has already set a name, so it is cleared first. The rest goes in through the
        // box, where insert() continues at the cursor, and the request body shows that box and
        // state hold the same text.
        janela.tela->state()->nomeLocalizacaoInput->clear();
        QTest::keyClicks(nome, QStringLiteral(" Localiza"));
        nome->insert(QStringLiteral("ção Centro"));

        DiagnosticsCapture capture;
        janela.cadastrar();
        // Checked right after the press, without spinning the event loop: the reservation screen
        // opens at once and does not wait for the answer.
        QVERIFY(qobject_cast<GerenciamentoDeReserva*>(janela.root->stack()->top()));
        QCOMPARE(janela.root->stack()->depth(), 2);
        QVERIFY(testsupport::spinUntil([&] { return !linhasDoEnvio(capture).isEmpty(); }));
        QCOMPARE(linhasDoEnvio(capture), QStringList{QStringLiteral("Dados enviados com sucesso")});
        QTRY_VERIFY(janela.mensagens->contains(QStringLiteral("Dados enviados com sucesso")));

        QCOMPARE(envios().size(), 1);
        const RecordedRequest request = envios().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-loc"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // Compared byte by byte, so the order of the fields counts as well. The grace is a whole
        // number and stays 15, while the rates are decimals: "1 " becomes 1.0 and " 5" becomes
        // 5.0. Blanks around numbers vanish, those of the name and address stay, and ç and ã go
        // out as UTF-8, C3 A7 and C3 A3.
        QCOMPARE(request.body,
                 QByteArray("{\"name\":\" Localiza\xC3\xA7\xC3\xA3o Centro\",\"address\":\" Rua das Flores, 10 \","
                            "\"reservationGraceInMinutes\":15,\"cancellationFeeRate\":2.5,"
                            "\"reservationFeeRate\":1.0,\"hourlyParkingRate\":5.0}"));
        // The form underneath keeps what was typed.
        QCOMPARE(janela.tela->state()->tempoLrInput->text(), QStringLiteral(" 15 "));
    }

    // Each registration carries a key of its own, a random UUID: an API or a proxy that sees
    // the same request twice registers the location once.
    void eachRegistrationCarriesItsOwnIdempotencyKey() {
        // Both rounds send the same location. The first is answered before the second starts, so
        // its key is no longer kept and the second must get another.
        QList<QByteArray> keys;
        for (int i = 0; i < 2; ++i) {
            Janela janela;
            DiagnosticsCapture capture;
            QCOMPARE(enviar(janela, Formulario(), capture), QStringLiteral("Dados enviados com sucesso"));
            keys.append(envios().last().header("Idempotency-Key"));
        }
        for (const QByteArray& key : keys) {
            const QUuid uuid = QUuid::fromString(QLatin1String(key));
            QVERIFY2(!uuid.isNull() && uuid.version() == QUuid::Random, key.constData());
            // 32 hex digits and 4 hyphens make 36; QUuid::fromString also reads the form in
            // braces, which has 38 characters and is ruled out here.
            QCOMPARE(key.size(), 36);
        }
        QVERIFY(keys.first() != keys.last());
    }

    // The answer to a registration is lost; the administrator opens a new registration screen
    // and types the same location: it goes out with the first one's key, so the API registers
    // it once. Only an answer lets the key go.
    void unansweredRegistrationKeepsItsKeyUntilAnswered_data() {
        QTest::addColumn<bool>("drop");  // the second sending is lost too
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("line");
        QTest::newRow("success") << false << 200 << QStringLiteral("Dados enviados com sucesso");
        // A refusal is an answer too, so it lets the key go just as a success does.
        QTest::newRow("refusal") << false << 400 << falha + QStringLiteral("{\"error\":\"Nome repetido\"}");
        QTest::newRow("lost again") << true << 0
                                    << semResposta +
                                           QStringLiteral("A API encerrou a conexão antes do fim da resposta "
                                                          "(Connection closed)");
    }

    void unansweredRegistrationKeepsItsKeyUntilAnswered() {
        QFETCH(bool, drop);
        QFETCH(int, status);
        QFETCH(QString, line);
        Formulario f;
        // The row's name makes the location unique, for example "Garagem refusal", so a key kept
        // for one row cannot be picked up by another.
        f.nome = QStringLiteral("Garagem ") + QString::fromLatin1(QTest::currentDataTag());
        const qsizetype before = envios().size();
        // Every request meets the answer of its step: the reservation screen that each
        // "Cadastrar" opens loads too.
        server.setDefault(ScriptedResponse::closeConnection());
        {
            Janela janela;
            DiagnosticsCapture capture;
            // First sending: the request arrives and the connection closes without an answer, so
            // the line says that the outcome is unknown and the key has to be kept.
            QVERIFY(enviar(janela, f, capture).startsWith(semResposta));
        }
        {
            // Another location meanwhile has a key of its own.
            Formulario outra = f;
            // Second sending: a different name makes another location. It is answered, and that
            // must not release the key still kept for the first one.
            outra.nome += QStringLiteral(" 2");
            server.setDefault(ScriptedResponse::json(200, "{}"));
            Janela janela;
            DiagnosticsCapture capture;
            QCOMPARE(enviar(janela, outra, capture), QStringLiteral("Dados enviados com sucesso"));
        }
        {
            // The same location typed again on a new screen, blanks around a number aside.
            server.setDefault(drop ? ScriptedResponse::closeConnection()
                                   : ScriptedResponse::json(status, R"({"error":"Nome repetido"})"));
            Formulario deNovo = f;
            // Third sending: " 15" and "15" are the same number and give the same body, so the key
            // has to follow the values sent and not the text typed.
            deNovo.tempoLr = QStringLiteral(" 15");
            Janela janela;
            janela.digitar(deNovo);
            DiagnosticsCapture capture;
            janela.cadastrar();
            QVERIFY(testsupport::spinUntil([&] { return !linhasDoEnvio(capture).isEmpty(); }));
            QCOMPARE(linhasDoEnvio(capture), QStringList{line});
        }
        server.setDefault(ScriptedResponse::json(200, "{}"));
        {
            Janela janela;
            DiagnosticsCapture capture;
            // Fourth sending, which shows whether the third one let the key go. Being answered, it
            // also leaves no key waiting after the row.
            QCOMPARE(enviar(janela, f, capture), QStringLiteral("Dados enviados com sucesso"));
        }
        const QList<RecordedRequest> enviados = envios().mid(before);
        // One request per step, in order: 0 lost, 1 the other location, 2 the first location
        // again, 3 once more. A fifth would mean that a lost request had been repeated.
        QCOMPARE(enviados.size(), 4);
        const QByteArray chave = enviados.at(0).header("Idempotency-Key");
        QVERIFY(!QUuid::fromString(QLatin1String(chave)).isNull());
        QVERIFY(enviados.at(1).header("Idempotency-Key") != chave);
        QCOMPARE(enviados.at(2).header("Idempotency-Key"), chave);
        QCOMPARE(enviados.at(2).body, enviados.at(0).body);
        // Once answered the location is a new registration; lost again, it keeps its key.
        QCOMPARE(enviados.at(3).header("Idempotency-Key") == chave, drop);
    }

    void numbersAreWrittenInShortestForm_data() {
        QTest::addColumn<QString>("tempoLr");
        QTest::addColumn<QByteArray>("grace");
        QTest::addColumn<QString>("taxa");
        QTest::addColumn<QByteArray>("rate");
        QTest::newRow("six decimals") << QStringLiteral("-3") << QByteArray("-3") << QStringLiteral("0.796653")
                                      << QByteArray("0.796653");
        QTest::newRow("nine digits") << QStringLiteral("+0") << QByteArray("0") << QStringLiteral("381.319153")
                                     << QByteArray("381.319153");
        // A rate is written so that it stays a decimal number: 2.5e3 is whole, yet it goes out as
        // 2500.0 and not as 2500. In the same way -0 keeps its sign and becomes -0.0.
        QTest::newRow("whole with exponent") << QStringLiteral("0") << QByteArray("0") << QStringLiteral("2.5e3")
                                             << QByteArray("2500.0");
        QTest::newRow("minus zero") << QStringLiteral("1") << QByteArray("1") << QStringLiteral("-0")
                                    << QByteArray("-0.0");
        QTest::newRow("small") << QStringLiteral("1") << QByteArray("1") << QStringLiteral("0.0000001")
                               << QByteArray("1e-07");
        // 9223372036854775807 is 2^63 - 1, the largest signed 64-bit integer, and must pass
        // unchanged. The rate has 20 digits, more than a double holds, so it goes out with the 17
        // that are enough to read the same double back.
        QTest::newRow("large") << QStringLiteral("9223372036854775807") << QByteArray("9223372036854775807")
                               << QStringLiteral("12345678901234567890") << QByteArray("1.2345678901234567e+19");
    }

    void numbersAreWrittenInShortestForm() {
        QFETCH(QString, tempoLr);
        QFETCH(QByteArray, grace);
        QFETCH(QString, taxa);
        QFETCH(QByteArray, rate);
        Janela janela;
        DiagnosticsCapture capture;
        Formulario f;
        f.tempoLr = tempoLr;
        f.taxaCancelamento = taxa;
        QCOMPARE(enviar(janela, f, capture), QStringLiteral("Dados enviados com sucesso"));
        const QByteArray body = envios().last().body;
        // The name before each number and the comma after it pin the whole value: a body with
        // 2500.01 would not match an expected 2500.0.
        QVERIFY2(body.contains("\"reservationGraceInMinutes\":" + grace + ",\"cancellationFeeRate\":" + rate + ","),
                 body.constData());
    }

    void inputsThatSendNothing_data() {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("empty Tempo LR") << QStringLiteral("tempoLr") << QString()
                                        << QStringLiteral("Número inválido em \"Tempo LR\": \"\"");
        QTest::newRow("fraction in Tempo LR") << QStringLiteral("tempoLr") << QStringLiteral("15.5")
                                              << QStringLiteral("Número inválido em \"Tempo LR\": \"15.5\"");
        // 2^63, one more than the largest value accepted in numbersAreWrittenInShortestForm: it is
        // refused, not wrapped or cut.
        QTest::newRow("Tempo LR beyond 64 bits")
            << QStringLiteral("tempoLr") << QStringLiteral("9223372036854775808")
            << QStringLiteral("Número inválido em \"Tempo LR\": \"9223372036854775808\"");
        QTest::newRow("comma") << QStringLiteral("taxaCancelamento") << QStringLiteral("2,5")
                               << QStringLiteral("Número inválido em \"Taxa de cancelamento\": \"2,5\"");
        QTest::newRow("unit") << QStringLiteral("taxaCustoHora") << QStringLiteral("5 reais")
                              << QStringLiteral("Número inválido em \"Taxa custo por hora\": \"5 reais\"");
        // NaN and Infinity are read as numbers and refused afterwards, as JSON has no way to write
        // them. Their reason therefore differs from that of a text that is no number.
        QTest::newRow("NaN") << QStringLiteral("taxaReserva") << QStringLiteral("NaN")
                             << QStringLiteral("Número não finito em \"Taxa de reserva\": \"NaN\"");
        QTest::newRow("Infinity") << QStringLiteral("taxaCustoHora") << QStringLiteral("Infinity")
                                  << QStringLiteral("Número não finito em \"Taxa custo por hora\": \"Infinity\"");
    }

    void inputsThatSendNothing() {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, motivo);
        Formulario f;
        // campo names the member to spoil. A name that matches none would leave the form valid,
        // and the row would fail because the sending succeeds.
        if (campo == QLatin1String("tempoLr")) f.tempoLr = texto;
        if (campo == QLatin1String("taxaReserva")) f.taxaReserva = texto;
        if (campo == QLatin1String("taxaCancelamento")) f.taxaCancelamento = texto;
        if (campo == QLatin1String("taxaCustoHora")) f.taxaCustoHora = texto;
        const qsizetype before = envios().size();
        Janela janela;
        DiagnosticsCapture capture;
        QCOMPARE(enviar(janela, f, capture), naoEnviados + motivo);
        // The reservation screen opens even when nothing is sent, so the reason has to reach the
        // administrator through the message bar of the window.
        QVERIFY(qobject_cast<GerenciamentoDeReserva*>(janela.root->stack()->top()));
        QTRY_VERIFY(janela.mensagens->contains(naoEnviados + motivo));
        QCOMPARE(envios().size(), before);
    }

    void tokenThatWouldBreakTheHeaderIsNotSent() {
        // Put into the Authorization header, CR LF would end that line and "X-Extra: 1" would
        // become a header of its own. The sending stops before any request, and the line explains
        // why without quoting the token.
        QVERIFY(!runTask(storage().saveToken(QStringLiteral("abc\r\nX-Extra: 1"))).failed);
        const qsizetype before = envios().size();
        Janela janela;
        DiagnosticsCapture capture;
        const QString line = enviar(janela, Formulario(), capture);
        QCOMPARE(line, naoEnviados + QStringLiteral("O token armazenado contém caracteres que não podem ir "
                                              "no cabeçalho Authorization"));
        QVERIFY(!line.contains(QStringLiteral("X-Extra")));
        QCOMPARE(envios().size(), before);
    }

    void withoutTokenTheHeaderSaysBearerNull() {
        QVERIFY(!runTask(storage().deleteToken()).failed);
        Janela janela;
        DiagnosticsCapture capture;
        QCOMPARE(enviar(janela, Formulario(), capture), QStringLiteral("Dados enviados com sucesso"));
        // A missing token does not stop the sending: the word null takes its place in the header,
        // and it is left to the API to accept or refuse it.
        QCOMPARE(envios().last().header("Authorization"), QByteArray("Bearer null"));
    }

    void answersOtherThan200AreFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("line");
        // Success means exactly 200, so even 201 and 204 are reported as failures. The line is the
        // prefix followed by the body as received, decoded by the charset of its Content-Type.
        QTest::newRow("201") << 201 << QByteArray("application/json; charset=utf-8") << QByteArray("{\"id\":7}")
                             << falha + QStringLiteral("{\"id\":7}");
        QTest::newRow("400 UTF-8") << 400 << QByteArray("application/json; charset=utf-8")
                                   << QByteArray("{\"error\":\"Nome inv\xC3\xA1lido\"}")
                                   << falha + QStringLiteral("{\"error\":\"Nome inválido\"}");
        // E1 is á in Latin-1, but on its own in the middle of a text it would be malformed UTF-8.
        QTest::newRow("500 without charset is Latin-1") << 500 << QByteArray("text/plain")
                                                        << QByteArray("Erro: inv\xE1lido")
                                                        << falha + QStringLiteral("Erro: inválido");
        // Without a body the line ends right after the prefix, trailing blank included.
        QTest::newRow("204 empty") << 204 << QByteArray() << QByteArray() << falha;
    }

    void answersOtherThan200AreFailures() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, line);
        server.setDefault(ScriptedResponse::json(status, body, contentType));
        Janela janela;
        DiagnosticsCapture capture;
        QCOMPARE(enviar(janela, Formulario(), capture), line);
        QTRY_VERIFY(janela.mensagens->contains(line));
    }

    // A reader of the log tells a refusal of the API from a sending that never left and from
    // one whose answer was lost.
    void linesTellWhatBecameOfTheSending_data() {
        QTest::addColumn<QString>("api");  // empty: the scripted server
        QTest::addColumn<bool>("drop");    // the scripted server drops the connection
        QTest::addColumn<QString>("line");
        QTest::newRow("refusal") << QString() << false << falha + QStringLiteral("{\"error\":\"Nome repetido\"}");
        // A refused connection never carried the request, so this counts as not sent. In the last
        // row the connection closes after the request may have arrived, and the line must not
        // claim that it was not sent.
        QTest::newRow("connection refused")
            << testsupport::closedPortUrl() << false
            << naoEnviados + QStringLiteral("Conexão recusada pelo servidor da API (Connection refused)");
        QTest::newRow("address in clear")
            << QStringLiteral("http://api.tuvira.com.br") << false
            << naoEnviados + QStringLiteral("Exception: Endereço da API recusado: http://api.tuvira.com.br (sem https, "
                                            "senha e token iriam sem criptografia; http só é aceito para localhost, "
                                            "127.0.0.0/8 e ::1)");
        QTest::newRow("connection dropped")
            << QString() << true
            << semResposta + QStringLiteral("A API encerrou a conexão antes do fim da resposta (Connection closed)");
    }

    void linesTellWhatBecameOfTheSending() {
        QFETCH(QString, api);
        QFETCH(bool, drop);
        QFETCH(QString, line);
        // A failing QCOMPARE returns from the middle of the test; the guard still puts the address
        // back, so the tests after it reach the scripted server again.
        const auto restore = qScopeGuard([this] { qputenv("TUVIRA_API_URL", server.baseUrl().toUtf8()); });
        if (!api.isEmpty()) {
            // Set before the window is built, and long after setupLocator() ran: the address must
            // be read again for a new screen, or these rows would still reach the scripted server.
            qputenv("TUVIRA_API_URL", api.toUtf8());
        }
        server.setDefault(drop ? ScriptedResponse::closeConnection()
                               : ScriptedResponse::json(400, R"({"error":"Nome repetido"})"));
        DiagnosticsCapture capture;
        {
            Janela janela;
            QCOMPARE(enviar(janela, Formulario(), capture), line);
            QTRY_VERIFY(janela.mensagens->contains(line));
        }
    }

    void theSendingOutlivesTheScreenAndItsWindow() {
        // A held answer is kept back until releaseHeld(), which leaves time to remove the screens
        // while their requests are under way.
        server.setDefault(ScriptedResponse::json(200, "{}").held());
        DiagnosticsCapture capture;
        Janela primeira;
        Janela segunda;
        const qsizetype before = envios().size();
        primeira.preencher(Formulario());
        segunda.preencher(Formulario());
        primeira.cadastrar();
        segunda.cadastrar();
        // The reservation screen is open before any answer.
        QVERIFY(qobject_cast<GerenciamentoDeReserva*>(primeira.root->stack()->top()));
        // Both requests must have arrived before anything is deleted; otherwise the test could not
        // tell a sending that survives from one that never started. No line may exist yet, as no
        // answer was given.
        QVERIFY(testsupport::spinUntil([&] { return envios().size() == before + 2; }));
        QVERIFY(linhasDoEnvio(capture).isEmpty());

        // The first registration screen goes, and the whole second window.
        delete primeira.tela;
        QVERIFY(!primeira.tela);
        // Destroys the second window with its message bar and both of its screens. In the first
        // window just the registration screen is gone, and the reservation screen stays.
        segunda.root.reset();
        server.releaseHeld();
        QVERIFY(testsupport::spinUntil([&] { return linhasDoEnvio(capture).size() == 2; }));
        // Both sendings still end with their line, so neither the screen nor the window may own
        // the work or be touched by it once gone.
        QCOMPARE(linhasDoEnvio(capture),
                 (QStringList{QStringLiteral("Dados enviados com sucesso"), QStringLiteral("Dados enviados com sucesso")}));
        // One message and not two: the first window shows the result of its own sending, and that
        // of the closed window is not redirected to it.
        QTRY_COMPARE(*primeira.mensagens, QStringList{QStringLiteral("Dados enviados com sucesso")});
        server.setDefault(ScriptedResponse::json(200, "{}"));
    }
};

QTEST_MAIN(TstLocalizacaoCadastro)
#include "tst_localizacao_cadastro.moc"
