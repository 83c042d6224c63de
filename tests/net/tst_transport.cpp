#include "net/HttpClient.h"
#include "repositories/AuthRepository.h"
#include "repositories/LocalizacaoRepository.h"
#include "repositories/RegistrationKeys.h"
#include "repositories/ReservaRepository.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QTest>

#include <simdjson.h>

namespace {

const QString prefix = QStringLiteral("Exception: Erro na comunicação com a API: ");

ScriptedResponse withHeaders(ScriptedResponse response, const RawHeaders& headers) {
    response.headers += headers;
    return response;
}

QString notJson(int status, simdjson::error_code error) {
    return QStringLiteral("Resposta da API não é JSON (HTTP %1): ").arg(status) +
           QString::fromUtf8(simdjson::error_message(error));
}

}  // namespace

Q_DECLARE_METATYPE(ScriptedResponse)

// What a hostile or broken server can answer to a sign-in, and what the administrator reads.
class TstTransport : public QObject {
    Q_OBJECT
    StorageService storage{std::make_unique<KeychainStore>()};
    ScriptedServer server;

    QString signIn() {
        AuthRepository repository(storage, server.baseUrl() + QLatin1Char('/'));
        const auto result = runTask(repository.login(QStringLiteral("ana@tuvira.com"), QStringLiteral("x")));
        return result.failed ? result.error : QStringLiteral("ok");
    }

private Q_SLOTS:
    void init() { QVERIFY(!runTask(storage.deleteToken()).failed); }
    void cleanup() {
        HttpClient::setTransferTimeoutMs(120000);
        server.setDefault(ScriptedResponse::json(200, "{}"));
    }

    // Every request goes out with our headers only: no cookie of an earlier reply, and the body
    // asked for as it is.
    void cookiesAreNeverSentBack() {
        const RawHeaders cookies{{"Set-Cookie", "sessao=abc; Path=/"}, {"Set-Cookie", "outro=1; Path=/; HttpOnly"}};
        server.enqueue(withHeaders(ScriptedResponse::json(200, R"({"email":"a@b.c","token":"t"})"), cookies));
        server.enqueue(withHeaders(ScriptedResponse::json(401, R"({"error":"x"})"), cookies));
        server.enqueue(ScriptedResponse::json(401, R"({"error":"x"})"));
        const qsizetype before = server.requests().size();
        QCOMPARE(signIn(), QStringLiteral("ok"));
        signIn();
        signIn();
        const QList<RecordedRequest> sent = server.requests().mid(before);
        QCOMPARE(sent.size(), 3);
        for (const RecordedRequest& request : sent) {
            QVERIFY2(!request.hasHeader("Cookie"), request.header("Cookie").constData());
            QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
        }
    }

    void hostileReplies_data() {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("expected");

        const QString tooLarge =
            prefix + QStringLiteral("Resposta da API maior que o limite de 32 MiB; a leitura foi interrompida");
        // A status is a status: the body of a refusal is read for "error", whatever the status.
        QTest::newRow("407 from the API") << withHeaders(ScriptedResponse::json(407, R"({"error":"Proxy quer senha"})"),
                                                         {{"Proxy-Authenticate", "Basic realm=\"api\""}})
                                          << prefix + QStringLiteral("Exception: Proxy quer senha");
        QTest::newRow("401 with WWW-Authenticate")
            << withHeaders(ScriptedResponse::json(401, R"({"error":"Credenciais inválidas"})"),
                           {{"WWW-Authenticate", "Basic realm=\"api\""}})
            << prefix + QStringLiteral("Exception: Credenciais inválidas");
        QTest::newRow("302 is not followed") << withHeaders(ScriptedResponse::json(302, R"({"error":"Movido"})"),
                                                            {{"Location", "http://127.0.0.1:1/Login"}})
                                             << prefix + QStringLiteral("Exception: Movido");
        // A refusal that is not JSON says so, with its status.
        QTest::newRow("empty 307") << withHeaders(ScriptedResponse::json(307, QByteArray(), QByteArray()),
                                                  {{"Location", "/Login"}})
                                   << prefix + notJson(307, simdjson::EMPTY);
        QTest::newRow("proxy's HTML 502")
            << ScriptedResponse::json(502, "<html><body>Bad Gateway</body></html>", "text/html")
            << prefix + notJson(502, simdjson::TAPE_ERROR);
        // The body is asked for as it is: a coded body is never taken for the reply.
        QTest::newRow("gzip that does not inflate")
            << withHeaders(ScriptedResponse::json(200, "not gzip at all"), {{"Content-Encoding", "gzip"}})
            << prefix + QStringLiteral("Resposta da API em codificação não pedida (Content-Encoding: gzip); "
                                       "não pode ser lida");
        QTest::newRow("gzip bomb refused unread")
            << withHeaders(ScriptedResponse::streamed(200, QByteArray(1024, '\0'), 64 * 1024 * 1024, true),
                           {{"Content-Encoding", "gzip"}})
            << prefix + QStringLiteral("Resposta da API em codificação não pedida (Content-Encoding: gzip); "
                                       "não pode ser lida");
        QTest::newRow("announced 200 MB") << ScriptedResponse::streamed(200, "[", 200 * 1000 * 1000, true) << tooLarge;
        QTest::newRow("50 MB of [ without length")
            << ScriptedResponse::streamed(200, "[", 50 * 1000 * 1000, false) << tooLarge;
        QTest::newRow("50 MB refusal") << ScriptedResponse::streamed(500, "{\"error\":\"", 50 * 1000 * 1000, false)
                                       << tooLarge;
        QTest::newRow("connection dropped before the answer")
            << ScriptedResponse::closeConnection()
            << prefix + QStringLiteral("A API encerrou a conexão antes do fim da resposta (Connection closed)");
        // Nothing arrives at all: the transfer ends (the 120 s shortened here).
        QTest::newRow("silent server") << ScriptedResponse::json(200, "{}").held()
                                       << prefix + QStringLiteral("A API ficou 0.3 s sem enviar nada; a conexão foi "
                                                                  "encerrada (Operation canceled)");
    }

    void hostileReplies() {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, expected);
        HttpClient::setTransferTimeoutMs(300);
        // As the default answer: Qt sends a request once more when a kept-alive connection
        // closes under it.
        server.setDefault(response);
        QCOMPARE(signIn(), expected);
        QCOMPARE(*runTask(storage.getToken()).value, std::nullopt);
    }

    // A change reaches the API at most once. When the connection closes before any answer, Qt
    // would send the request again on a new connection (also when the first one was new); the
    // request fails instead, as a connection dropped before the answer.
    void changesAreNeverSentTwice_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<bool>("keptAlive");  // an earlier answer left the connection open
        QTest::newRow("POST /Location, new connection") << QByteArray("/Location") << false;
        QTest::newRow("POST /Location, kept-alive connection") << QByteArray("/Location") << true;
        QTest::newRow("PATCH /ParkingSpace, new connection") << QByteArray("/ParkingSpace?id=s-1") << false;
        QTest::newRow("PATCH /ParkingSpace, kept-alive connection") << QByteArray("/ParkingSpace?id=s-1") << true;
    }

    void changesAreNeverSentTwice() {
        QFETCH(QByteArray, target);
        QFETCH(bool, keptAlive);
        QVERIFY(!runTask(storage.saveToken(QStringLiteral("t"))).failed);
        ReservaRepository reservas(storage, server.baseUrl());
        if (keptAlive) {
            server.enqueue(ScriptedResponse::json(200, "[]"));
            QVERIFY(!runTask(reservas.getLocations()).failed);
        }
        server.setDefault(ScriptedResponse::closeConnection());
        const qsizetype before = server.requests().size();

        const QString dropped = QStringLiteral("A API encerrou a conexão antes do fim da resposta (Connection closed)");
        if (target == "/Location") {
            RegistrationKeys keys;
            LocalizacaoRepository localizacoes(storage, server.baseUrl(), keys);
            const auto outcome = runTask(localizacoes.cadastrar(
                {QStringLiteral("15"), QStringLiteral("1"), QStringLiteral("Centro"), QStringLiteral("Rua A"),
                 QStringLiteral("2.5"), QStringLiteral("5")}));
            QCOMPARE(*outcome.value, QStringLiteral("Sem resposta válida da API: ") + dropped);
        } else {
            const auto outcome = runTask(reservas.salvarAlteracoes(
                ParkingSpaceModel(QStringLiteral("s-1"), 1, QStringLiteral("Vaga 1"), true, QStringLiteral("Pcd"))));
            QCOMPARE(outcome.error, prefix + dropped);
        }
        // A later request is answered only after a second copy would have arrived.
        server.setDefault(ScriptedResponse::json(200, "[]"));
        QVERIFY(!runTask(reservas.getLocations()).failed);

        qsizetype copies = 0;
        for (const RecordedRequest& request : server.requests().mid(before)) {
            copies += request.target == target ? 1 : 0;
        }
        QCOMPARE(copies, 1);
    }
};

QTEST_GUILESS_MAIN(TstTransport)
#include "tst_transport.moc"
