/*
 * Runs AuthRepository::login against a local scripted HTTP server and checks three things: the
 * request sent, the text of a failure and the token left in the store. A typical test queues a
 * reply, builds a repository on the server's address, drives the coroutine to its end with
 * runTask() and compares the outcome. The store and the server are shared members: init() empties
 * the store before each test or data row, while the server's record of requests keeps growing. The
 * two data-driven tests take their cases from the function of the same name ending in _data.
 */
#include "repositories/AuthRepository.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QTest>

#include <simdjson.h>

namespace {

// Begins the text of failures met during the exchange or while storing its result. The inner text
// often has an "Exception: " of its own, so a refusal reads "Exception: Erro na comunicação com a
// API: Exception: Credenciais inválidas". Refused and malformed addresses are reported without it.
const QString prefix = QStringLiteral("Exception: Erro na comunicação com a API: ");

// Lets a sign-in get a good reply and then fail to keep the token, which a working store would not
// show.
class FailingStore : public SecureStore {
public:
    QCoro::Task<void> write(QString, QString) override {
        // The co_return below is never reached, but it makes this function a coroutine. The
        // exception is therefore held in the task and comes out where the task is awaited, not at
        // the call.
        throw Failure(QStringLiteral("The name org.freedesktop.secrets was not provided"));
        co_return;
    }
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

}  // namespace

class TstAuthRepository : public QObject {
    Q_OBJECT
    StorageService storage{std::make_unique<KeychainStore>()};
    // Requests of earlier tests stay in its list, so a test looks at the last one or compares
    // counts taken before and after.
    ScriptedServer server;

    // Two levels of optional: the outer one is filled when the read succeeds, which the
    // dereference requires, and the inner one is empty when no token is stored. An empty token is
    // thus distinct from none.
    std::optional<QString> storedToken() { return *runTask(storage.getToken()).value; }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row, so a token left by one row
    // cannot make the next one pass.
    void init() { QVERIFY(!runTask(storage.deleteToken()).failed); }

    void signInSendsTheRequestAndStoresTheToken() {
        server.enqueue(ScriptedResponse::json(
            200, R"({"email":"ana@tuvira.com","token":"tok-42","role":"admin"})"));
        AuthRepository repository(storage, server.baseUrl() + QLatin1Char('/'));
        // The accented letter, the inner space and the trailing space would each expose trimming
        // or a wrong encoding in the body comparison below.
        const auto result = runTask(repository.login(QStringLiteral("ana@tuvira.com"), QStringLiteral("sé nha ")));
        QVERIFY2(!result.failed, qPrintable(result.error));
        QCOMPARE(result.value->email, QStringLiteral("ana@tuvira.com"));
        QCOMPARE(result.value->token, QStringLiteral("tok-42"));
        QCOMPARE(storedToken(), std::optional<QString>(QStringLiteral("tok-42")));

        const RecordedRequest& request = server.requests().last();
        QCOMPARE(request.method, QByteArray("PUT"));
        QCOMPARE(request.target, QByteArray("/Login"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QVERIFY(!request.hasHeader("Authorization"));
        // Compared byte for byte, so member order and the lack of spacing count as well. The é
        // must leave as the two UTF-8 bytes C3 A9.
        QCOMPARE(request.body, QByteArray("{\"email\":\"ana@tuvira.com\",\"password\":\"s\xC3\xA9 nha \"}"));
    }

    void emptyTextsAreSentAsTheyAre() {
        server.enqueue(ScriptedResponse::json(401, R"({"error":"x"})"));
        AuthRepository repository(storage, server.baseUrl() + QLatin1Char('/'));
        // Null strings must become "" in the JSON, not null or a missing member. The result is
        // ignored because the 401 makes the sign-in fail anyway.
        runTask(repository.login(QString(), QString()));
        QCOMPARE(server.requests().last().body, QByteArray(R"({"email":"","password":""})"));
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("inner");  // text after the prefix
        QTest::addColumn<QString>("stored");  // token left in the store, empty for none

        const QByteArray utf8 = "application/json; charset=utf-8";
        const QString unknown = QStringLiteral("Exception: Erro desconhecido no login");
        QTest::newRow("401 with error") << 401 << utf8 << QByteArray(R"({"error":"Credenciais inválidas"})")
                                        << QStringLiteral("Exception: Credenciais inválidas") << QString();
        // A missing "error" and a null one both give the fixed text for an unknown error.
        QTest::newRow("refusal {}") << 400 << utf8 << QByteArray("{}") << unknown << QString();
        QTest::newRow("error null") << 400 << utf8 << QByteArray(R"({"error":null})") << unknown << QString();
        // A value that is not text is shown as compact JSON instead of being dropped.
        QTest::newRow("error not a string") << 403 << utf8 << QByteArray(R"({"error":{"code":7}})")
                                            << QStringLiteral("Exception: {\"code\":7}") << QString();
        // Success is status 200 alone. This reply carries a token but no "error", so the sign-in
        // fails with the unknown error text and t201 must not reach the store.
        QTest::newRow("201 with token is a refusal")
            << 201 << utf8 << QByteArray(R"({"email":"a@b.c","token":"t201"})") << unknown << QString();
        // The parser's message is asked of simdjson at run time, so the expectation follows the
        // wording of the library in use.
        QTest::newRow("empty body") << 500 << utf8 << QByteArray()
                                    << QStringLiteral("Resposta da API não é JSON (HTTP 500): ") +
                                           QString::fromUtf8(simdjson::error_message(simdjson::EMPTY))
                                    << QString();
        QTest::newRow("refusal not an object")
            << 400 << utf8 << QByteArray("[1]")
            << QStringLiteral("Não foi possível ler \"error\": a resposta é array, não um objeto") << QString();
        // With no charset the bytes are read as Latin-1: C3 A1 turns into the two characters "Ã"
        // and "¡" where UTF-8 would give "á".
        QTest::newRow("no charset: latin-1") << 401 << QByteArray("application/json")
                                             << QByteArray("{\"error\":\"Senha inv\xC3\xA1lida\"}")
                                             << QStringLiteral("Exception: Senha invÃ¡lida") << QString();
        // C3 opens a two-byte sequence and 28 cannot continue it. Decoding must fail rather than
        // put a replacement character in the message.
        QTest::newRow("utf-8 malformed") << 401 << utf8 << QByteArray("{\"error\":\"\xC3\x28\"}")
                                         << QStringLiteral("Falha ao decodificar a resposta como UTF-8: sequência de bytes inválida")
                                         << QString();
        QTest::newRow("200 array") << 200 << utf8 << QByteArray("[]")
                                   << QStringLiteral("Tipo inválido em \"resposta\": array, esperado objeto")
                                   << QString();
        QTest::newRow("200 without token") << 200 << utf8 << QByteArray(R"({"email":"a@b.c"})")
                                           << QStringLiteral("Tipo inválido em \"token\": membro ausente, esperado texto")
                                           << QString();
        QTest::newRow("200 token not a string") << 200 << utf8 << QByteArray(R"({"email":"a@b.c","token":5})")
                                                << QStringLiteral("Tipo inválido em \"token\": inteiro, esperado texto")
                                                << QString();
        // The token is stored before the email is checked, so this sign-in fails and still leaves
        // its token behind. Swapping the two steps would change what this row sees.
        QTest::newRow("200 without email keeps token")
            << 200 << utf8 << QByteArray(R"({"token":"kept"})")
            << QStringLiteral("Tipo inválido em \"email\": membro ausente, esperado texto") << QStringLiteral("kept");
        // On a 200 the parser's text stands alone, without the "Resposta da API não é JSON"
        // lead-in that a refusal gets.
        QTest::newRow("200 not JSON") << 200 << utf8 << QByteArray("<html>")
                                      << QString::fromUtf8(simdjson::error_message(simdjson::TAPE_ERROR)) << QString();
    }

    void failures() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, inner);
        QFETCH(QString, stored);
        server.enqueue(ScriptedResponse::json(status, body, contentType));
        AuthRepository repository(storage, server.baseUrl() + QLatin1Char('/'));
        const auto result = runTask(repository.login(QStringLiteral("a@b.c"), QStringLiteral("x")));
        QVERIFY(result.failed);
        QCOMPARE(result.error, prefix + inner);
        // A null column means no token is expected. The test is isNull() rather than isEmpty(), so
        // that a row could still expect a stored empty token.
        QCOMPARE(storedToken(), stored.isNull() ? std::nullopt : std::optional<QString>(stored));
    }

    // The token stored is the token received, or nothing is stored and the sign-in fails.
    void storedTokenIsTheToken_data() {
        QTest::addColumn<QByteArray>("json");  // the "token" member as JSON text
        QTest::addColumn<QString>("stored");   // what the store then holds; null: the sign-in fails

        QTest::newRow("plain") << QByteArray(R"("tok-1.ABC_x")") << QStringLiteral("tok-1.ABC_x");
        // The literal is empty but not null, so storedTokenIsTheToken() takes the success branch
        // and expects an empty token in the store.
        QTest::newRow("empty") << QByteArray(R"("")") << QStringLiteral("");
        // The last two escapes are a surrogate pair that must be joined into one character beyond
        // the 16-bit range.
        QTest::newRow("non-ASCII") << QByteArray(R"("t\u00f8k\u20acn \u2713 \ud83d\ude97")")
                                   << QStringLiteral("tøk€n ✓ 🚗");
        QTest::newRow("control character") << QByteArray(R"("a\u0001b\tc")") << QStringLiteral("a\u0001b\tc");
        // The quotes are added by hand: 8194 bytes of JSON for a token of 8192 characters.
        QTest::newRow("long") << "\"" + QByteArray(8192, 'k') + "\"" << QString(8192, QLatin1Char('k'));
        // Kept as it is: it is refused when a request would carry it.
        QTest::newRow("line break") << QByteArray(R"("a\r\nb")") << QStringLiteral("a\r\nb");
        // The Secret Service would keep only what comes before the NUL.
        QTest::newRow("NUL inside") << QByteArray(R"("abc\u0000def")") << QString();
        // Must be refused too, not cut down to an empty token, which the row "empty" shows to be
        // acceptable.
        QTest::newRow("NUL alone") << QByteArray(R"("\u0000")") << QString();
    }

    void storedTokenIsTheToken() {
        QFETCH(QByteArray, json);
        QFETCH(QString, stored);
        // An earlier token is put in place so that a refused one can be seen to leave it
        // untouched, neither overwritten nor erased.
        QVERIFY(!runTask(storage.saveToken(QStringLiteral("anterior"))).failed);
        // The column is inserted as raw JSON with its own quotes, so the escapes are decoded by
        // the code under test.
        server.enqueue(ScriptedResponse::json(200, R"({"email":"a@b.c","token":)" + json + "}"));
        AuthRepository repository(storage, server.baseUrl() + QLatin1Char('/'));
        const auto result = runTask(repository.login(QStringLiteral("a@b.c"), QStringLiteral("x")));
        if (stored.isNull()) {
            QCOMPARE(result.error, prefix + QStringLiteral("O valor para \"authToken\" contém caracteres que o cofre "
                                                           "de senhas não guarda exatamente (NUL ou UTF-16 inválido); "
                                                           "nada foi armazenado"));
            QCOMPARE(storedToken(), std::optional<QString>(QStringLiteral("anterior")));
        } else {
            QVERIFY2(!result.failed, qPrintable(result.error));
            QCOMPARE(result.value->token, stored);
            QCOMPARE(storedToken(), std::optional<QString>(stored));
        }
    }

    void transportFailuresKeepTheClientsText() {
        // A dropped connection, and a port where nobody listens.
        server.enqueue(ScriptedResponse::closeConnection());
        AuthRepository dropped(storage, server.baseUrl() + QLatin1Char('/'));
        const auto first = runTask(dropped.login(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(first.failed);
        // Only the prefix and the presence of some text after it are required; the wording for a
        // dropped connection is left open.
        QVERIFY2(first.error.startsWith(prefix) && first.error.size() > prefix.size(), qPrintable(first.error));

        AuthRepository unreachable(storage, testsupport::closedPortUrl() + QLatin1Char('/'));
        const auto second = runTask(unreachable.login(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(second.failed);
        QCOMPARE(second.error, prefix + QStringLiteral("Conexão recusada pelo servidor da API (Connection refused)"));
        QCOMPARE(storedToken(), std::nullopt);
    }

    void storeFailureIsWrapped() {
        // A storage of its own, so the failing writes do not touch the shared one.
        StorageService failing(std::make_unique<FailingStore>());
        server.enqueue(ScriptedResponse::json(200, R"({"email":"a@b.c","token":"t"})"));
        AuthRepository repository(failing, server.baseUrl() + QLatin1Char('/'));
        // The reply is valid, so the store is the only thing that can fail, and its own words must
        // follow the prefix.
        const auto result = runTask(repository.login(QStringLiteral("a"), QStringLiteral("b")));
        QCOMPARE(result.error, prefix + QStringLiteral("The name org.freedesktop.secrets was not provided"));
    }

    // An address that would send the password in clear is refused before anything is sent.
    void insecureAddressIsRefusedBeforeSending() {
        // Earlier tests have already sent requests, so "nothing sent" means an unchanged count,
        // not zero.
        const qsizetype before = server.requests().size();
        QString withUser = server.baseUrl();
        withUser.replace(QStringLiteral("http://"), QStringLiteral("http://ana:x@"));
        for (const QString& base : {QStringLiteral("http://api.tuvira.com.br/"), withUser + QLatin1Char('/')}) {
            AuthRepository repository(storage, base);
            const auto result = runTask(repository.login(QStringLiteral("a"), QStringLiteral("b")));
            QVERIFY2(result.error.startsWith(QStringLiteral("Exception: Endereço da API recusado: ")), qPrintable(result.error));
        }
        QCOMPARE(server.requests().size(), before);
    }

    void malformedAddressFailsWithoutThePrefix() {
        AuthRepository repository(storage, QStringLiteral("not an address/"));
        const auto result = runTask(repository.login(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(result.failed);
        QVERIFY2(result.error.startsWith(QStringLiteral("Exception: Endereço da API inválido")), qPrintable(result.error));
    }
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstAuthRepository)
#include "tst_auth_repository.moc"
