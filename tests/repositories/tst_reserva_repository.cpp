/*
 * Checks ReservaRepository's two operations, getLocations() and salvarAlteracoes(), against a
 * local scripted HTTP server and a real token store. A test usually stores a token, queues a
 * reply, runs the operation with runTask() and then compares the result, the failure text or the
 * recorded request. The server lives as long as the test object, so init() notes how many requests
 * it has already seen and sent() returns just the later ones. Failures are checked both as text
 * and, through caughtFailure(), as a typed CommunicationFailure.
 */
#include "core/CommunicationFailure.h"
#include "repositories/ReservaRepository.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include "ScriptedServer.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QTest>

#include <simdjson.h>

namespace {

// Begins the text of failures from the moment a request is being prepared, even one stopped by an
// unusable token. A missing token and a malformed address are reported without it.
const QString prefix = QStringLiteral("Exception: Erro na comunicação com a API: ");
// The charset matters: the same bytes sent as plain "application/json" are read as Latin-1, as
// replyWithoutCharsetIsLatin1() shows.
const QByteArray utf8Json = "application/json; charset=utf-8";

// Shorthand for the rows and calls below. In saveRequest() the fetched column of the same name
// hides it.
ParkingSpaceModel space(const QString& id, qint64 floor, const QString& name, bool occupied, const QString& type) {
    return ParkingSpaceModel(id, floor, name, occupied, type);
}

// Turns the list into text so that one comparison covers order, nesting and values, and a mismatch
// prints readably. A location becomes id|name|[spaces], and a space becomes
// id,floor,name,occupied,type, with ";" between spaces. Addresses and rates are left out, so a
// test using this does not check them.
QString dump(const QList<LocationModel>& locations) {
    QStringList out;
    for (const LocationModel& location : locations) {
        QStringList spaces;
        for (const ParkingSpaceModel& s : location.parkingSpaces()) {
            // The last three values go in through a single arg() call, which replaces them in one
            // pass, so a "%1" inside a space's name would not be taken for a placeholder.
            spaces.append(QStringLiteral("%1,%2,%3,%4,%5")
                              .arg(s.id())
                              .arg(s.floor())
                              .arg(s.name(), s.isOccupied() ? QStringLiteral("true") : QStringLiteral("false"), s.type()));
        }
        out.append(location.id() + QLatin1Char('|') + location.name() + QStringLiteral("|[") +
                   spaces.join(QLatin1Char(';')) + QLatin1Char(']'));
    }
    return out.join(QLatin1Char('\n'));
}

// Mixes the shapes that must be accepted: floors of -1 and 0, rates written as 3, 2.5 and 10.0, an
// empty address, an "openAt" in one location only, an extra null member and a location without
// spaces. failures_data() alters one value of it to get a bad reply.
const QByteArray twoLocations = R"([
 {"id":"loc-1","name":"Centro","address":"Rua A, 10","reservationGraceInMinutes":15,
  "cancellationFeeRate":2.5,"reservationFeeRate":3,"hourlyParkingRate":10.0,"openAt":"08:00",
  "parkingSpaces":[
   {"id":"s-1","floor":-1,"name":"Vaga 10","isOccupied":true,"type":"Electric","extra":null},
   {"id":"s-2","floor":0,"name":"Vaga 2","isOccupied":false,"type":"Pcd"}]},
 {"id":"loc-2","name":"Praça","address":"","reservationGraceInMinutes":0,
  "cancellationFeeRate":0,"reservationFeeRate":0,"hourlyParkingRate":0,"parkingSpaces":[]}
])";

// The failure of a save as the program catches it: its type, not its text.
QCoro::Task<std::optional<CommunicationFailure>> caughtFailure(QCoro::Task<void> save) {
    // Any other exception passes through to the caller's runTask(), so it cannot be mistaken for a
    // CommunicationFailure. An empty result means that the save succeeded.
    try {
        // A task can be moved but not copied. The parameter lives in this coroutine's frame, so
        // the save stays alive while it is awaited.
        co_await std::move(save);
    } catch (const CommunicationFailure& failure) {
        co_return failure;
    }
    co_return std::nullopt;
}

}  // namespace

// Needed for the QTest column that holds a ParkingSpaceModel. The macro specialises a Qt template
// and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(ParkingSpaceModel)

class TstReservaRepository : public QObject {
    Q_OBJECT
    StorageService storage{std::make_unique<KeychainStore>()};
    ScriptedServer server;

    qsizetype earlier = 0;  // requests of the earlier tests

    // On failure QVERIFY leaves this helper only: the calling test is marked as failed but runs
    // on.
    void storeToken(const QString& token) { QVERIFY(!runTask(storage.saveToken(token)).failed); }
    // Builds a new list at each call, so an element must be copied out of it and not kept by
    // reference.
    QList<RecordedRequest> sent() const { return server.requests().mid(earlier); }

private Q_SLOTS:
    // Runs before each test function and each data row. A test that needs a token must therefore
    // store one itself, and sent() starts out empty.
    void init() {
        QVERIFY(!runTask(storage.deleteToken()).failed);
        earlier = server.requests().size();
    }

    void locationsRequestAndReply() {
        storeToken(QStringLiteral("tok-1.ABC"));
        server.enqueue(ScriptedResponse::json(200, twoLocations));
        ReservaRepository repository(storage, server.baseUrl());
        const auto result = runTask(repository.getLocations());
        QVERIFY2(!result.failed, qPrintable(result.error));
        // The order of locations and spaces must be that of the reply.
        QCOMPARE(dump(*result.value),
                 QStringLiteral("loc-1|Centro|[s-1,-1,Vaga 10,true,Electric;s-2,0,Vaga 2,false,Pcd]\n"
                                "loc-2|Praça|[]"));

        QCOMPARE(sent().size(), 1);
        // A copy, because the list returned by sent() is gone at the end of this statement.
        const RecordedRequest request = sent().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/Location/list"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-1.ABC"));
        // The list of ids is sent empty and the spaces are asked for explicitly; both members must
        // be present.
        QCOMPARE(request.body, QByteArray(R"({"locationIds":[],"includeParkingSpaces":true})"));
    }

    void emptyArrayIsAnEmptyList() {
        storeToken(QStringLiteral("t"));
        server.enqueue(ScriptedResponse::json(200, "[]"));
        ReservaRepository repository(storage, server.baseUrl());
        const auto result = runTask(repository.getLocations());
        QVERIFY2(!result.failed, qPrintable(result.error));
        // No locations is a success with an empty list. The check on failed above has to come
        // first, since value is dereferenced here.
        QVERIFY(result.value->isEmpty());
    }

    // The body holds UTF-8 bytes, but its type names no charset, so each byte becomes one
    // character: "ç" (C3 A7) is read as "Ã§" and "º" (C2 BA) as "Âº". The garbled names are the
    // expected result.
    void replyWithoutCharsetIsLatin1() {
        storeToken(QStringLiteral("t"));
        server.enqueue(ScriptedResponse::json(
            200,
            R"([{"id":"l","name":"Praça São João","address":"x","reservationGraceInMinutes":1,"cancellationFeeRate":1,)"
            R"("reservationFeeRate":1,"hourlyParkingRate":1,"parkingSpaces":[{"id":"v","floor":1,"name":"Vaga 1º","isOccupied":false,"type":"Combustion"}]}])",
            "application/json"));
        ReservaRepository repository(storage, server.baseUrl());
        const auto result = runTask(repository.getLocations());
        QVERIFY2(!result.failed, qPrintable(result.error));
        QCOMPARE(dump(*result.value), QStringLiteral("l|PraÃ§a SÃ£o JoÃ£o|[v,1,Vaga 1Âº,false,Combustion]"));
    }

    void saveRequest_data() {
        QTest::addColumn<ParkingSpaceModel>("space");
        QTest::addColumn<QByteArray>("body");

        // The kind travels as a number: "Electric" is 0, "Combustion" is 1, and the rows below
        // show other texts falling to 2.
        QTest::newRow("Electric -> 0, negative floor")
            << space(QStringLiteral("s-1"), -1, QStringLiteral("Vaga 1"), true, QStringLiteral("Electric"))
            << QByteArray(R"({"floor":-1,"parkingSpaceName":"Vaga 1","parkingSpaceType":0,"isOccupied":true})");
        QTest::newRow("Combustion -> 1")
            << space(QStringLiteral("s-1"), 3, QStringLiteral("Vaga 1"), false, QStringLiteral("Combustion"))
            << QByteArray(R"({"floor":3,"parkingSpaceName":"Vaga 1","parkingSpaceType":1,"isOccupied":false})");
        QTest::newRow("Pcd -> 2")
            << space(QStringLiteral("s-1"), 0, QStringLiteral("Vaga 1"), false, QStringLiteral("Pcd"))
            << QByteArray(R"({"floor":0,"parkingSpaceName":"Vaga 1","parkingSpaceType":2,"isOccupied":false})");
        // Shares its number with "Pcd", so the request no longer tells the two apart.
        QTest::newRow("Other -> 2")
            << space(QStringLiteral("s-1"), 0, QStringLiteral("Vaga 1"), false, QStringLiteral("Other"))
            << QByteArray(R"({"floor":0,"parkingSpaceName":"Vaga 1","parkingSpaceType":2,"isOccupied":false})");
        // The largest 64-bit floor must be written digit for digit; passing it through a double
        // would give 9223372036854775808. The quotes in the name must be escaped, and "º" must
        // leave as the bytes C2 BA.
        QTest::newRow("empty kind -> 2, name in UTF-8")
            << space(QStringLiteral("s-1"), 9223372036854775807LL, QStringLiteral("Vaga 1º \"A\""), true, QString())
            << QByteArray("{\"floor\":9223372036854775807,\"parkingSpaceName\":\"Vaga 1\xC2\xBA \\\"A\\\"\","
                          "\"parkingSpaceType\":2,\"isOccupied\":true}");
    }

    void saveRequest() {
        QFETCH(ParkingSpaceModel, space);
        QFETCH(QByteArray, body);
        storeToken(QStringLiteral("tok-2"));
        // A save succeeds on 201, and its empty body must not be parsed: the same empty body with
        // a 204 fails in failures_data().
        server.enqueue(ScriptedResponse::json(201, QByteArray()));
        ReservaRepository repository(storage, server.baseUrl());
        const auto result = runTask(repository.salvarAlteracoes(space));
        QVERIFY2(!result.failed, qPrintable(result.error));

        QCOMPARE(sent().size(), 1);
        const RecordedRequest request = sent().first();
        QCOMPARE(request.method, QByteArray("PATCH"));
        // The id travels in the query alone; the expected bodies do not contain it.
        QCOMPARE(request.target, QByteArray("/ParkingSpace?id=s-1"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-2"));
        QCOMPARE(request.body, body);
    }

    // The id is one query value: nothing in it can add a parameter or a fragment.
    void idIsPercentEncoded_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("plain") << QStringLiteral("3fa85f64-5717-4562-b3fc-2c963f66afa6")
                               << QByteArray("/ParkingSpace?id=3fa85f64-5717-4562-b3fc-2c963f66afa6");
        // Left as they are, "&" would begin a second parameter and "#" would cut off the rest as a
        // fragment. They have to arrive as %26 and %23.
        QTest::newRow("delimiters") << QStringLiteral("a&b #c?d") << QByteArray("/ParkingSpace?id=a%26b%20%23c%3Fd");
        // The plus becomes %2B because form decoding would read a bare one as a space, and the
        // percent sign becomes %25 so that it is not taken for an escape. The é is encoded as its
        // two UTF-8 bytes.
        QTest::newRow("others") << QStringLiteral("x=1+2%/é") << QByteArray("/ParkingSpace?id=x%3D1%2B2%25%2F%C3%A9");
        // An empty id does not stop the save: the parameter is sent with no value.
        QTest::newRow("empty") << QString() << QByteArray("/ParkingSpace?id=");
    }

    void idIsPercentEncoded() {
        QFETCH(QString, id);
        QFETCH(QByteArray, target);
        storeToken(QStringLiteral("t"));
        server.enqueue(ScriptedResponse::json(201, QByteArray()));
        ReservaRepository repository(storage, server.baseUrl());
        const auto result = runTask(repository.salvarAlteracoes(space(id, 1, QStringLiteral("n"), false, QStringLiteral("Pcd"))));
        QVERIFY2(!result.failed, qPrintable(result.error));
        QCOMPARE(sent().size(), 1);
        QCOMPARE(sent().first().target, target);
    }

    void failures_data() {
        // One table serves both operations, so their different success codes and lead-in texts can
        // be seen side by side.
        QTest::addColumn<bool>("save");  // salvarAlteracoes, else getLocations
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("inner");  // the text after "Erro na comunicação com a API: "

        // A refusal is reported in three parts: the common prefix, this lead-in or the one for
        // saving, and the API's message. An expired token while listing gives prefix + list +
        // "Token expirado".
        const QString list = QStringLiteral("Exception: Erro ao obter localizações da API: ");
        const QString save = QStringLiteral("Exception: Erro ao salvar alterações: ");
        // Expected text for a refusal whose body cannot be parsed. It holds the status but neither
        // operation's lead-in, and takes the parser's message from simdjson so that it follows the
        // library in use.
        const auto notJson = [](int status, simdjson::error_code error) {
            return QStringLiteral("Resposta da API não é JSON (HTTP %1): ").arg(status) +
                   QString::fromUtf8(simdjson::error_message(error));
        };
        // Used for refusals whose body is an array: they are valid JSON, but have no place for an
        // "error" member.
        const QString notObject = QStringLiteral("Não foi possível ler \"error\": a resposta é array, não um objeto");

        QTest::newRow("list: error") << false << 401 << utf8Json << QByteArray(R"({"error":"Token expirado"})")
                                     << list + QStringLiteral("Token expirado");
        QTest::newRow("save: error") << true << 404 << utf8Json << QByteArray(R"({"error":"Vaga não encontrada"})")
                                     << save + QStringLiteral("Vaga não encontrada");
        QTest::newRow("list: no error") << false << 500 << utf8Json << QByteArray("{}") << list + QStringLiteral("Erro desconhecido");
        // A null "error" counts as a missing one, so the text is the same as for {}.
        QTest::newRow("save: error null") << true << 400 << utf8Json << QByteArray(R"({"error":null})")
                                          << save + QStringLiteral("Erro desconhecido");
        QTest::newRow("save: error not a string") << true << 400 << utf8Json << QByteArray(R"({"error":["a",1]})")
                                                  << save + QStringLiteral("[\"a\",1]");
        // The two operations do not share their success code: 200 is right for the list and a
        // refusal for a save.
        QTest::newRow("save: 200 is a refusal") << true << 200 << utf8Json << QByteArray("{}")
                                                << save + QStringLiteral("Erro desconhecido");
        // A 204 would often pass for success. Here it is a refusal, so its body is searched for a
        // message, and having none ends in the parser's error for empty input.
        QTest::newRow("save: 204 is a refusal") << true << 204 << utf8Json << QByteArray() << notJson(204, simdjson::EMPTY);
        // The reverse of the save: with a 200 this body would be an empty list, but with a 201 it
        // is read as a refusal and fails for not being an object.
        QTest::newRow("list: 201 is a refusal") << false << 201 << utf8Json << QByteArray("[]") << notObject;
        // Qt rewinds the body of a 307 or 308 that it does not follow; the answer is a refusal.
        QTest::newRow("save: 307 is a refusal") << true << 307 << utf8Json << QByteArray(R"({"error":"Movida"})")
                                                << save + QStringLiteral("Movida");
        QTest::newRow("list: 308 is a refusal") << false << 308 << utf8Json << QByteArray(R"({"error":"Movida"})")
                                                << list + QStringLiteral("Movida");
        QTest::newRow("list: empty body") << false << 503 << utf8Json << QByteArray() << notJson(503, simdjson::EMPTY);
        // The content type does not decide the outcome: the page is handed to the parser and fails
        // there, with the status kept in the text.
        QTest::newRow("save: not JSON") << true << 502 << QByteArray("text/html") << QByteArray("<html>")
                                        << notJson(502, simdjson::TAPE_ERROR);
        QTest::newRow("save: refusal not an object") << true << 400 << utf8Json << QByteArray("[1]") << notObject;
        QTest::newRow("list: error without charset") << false << 400 << QByteArray("application/json")
                                                     << QByteArray("{\"error\":\"Erro de autentica\xC3\xA7\xC3\xA3o\"}")
                                                     << list + QStringLiteral("Erro de autenticaÃ§Ã£o");
        QTest::newRow("save: malformed UTF-8") << true << 400 << utf8Json << QByteArray("{\"error\":\"\xC3\x28\"}")
                                               << QStringLiteral("Falha ao decodificar a resposta como UTF-8: sequência de bytes inválida");
        // The byte FF cannot occur in UTF-8. Decoding comes before parsing and has the same
        // failure text on a 200 as on a refusal.
        QTest::newRow("list: 200 malformed UTF-8") << false << 200 << utf8Json << QByteArray("[\"\xFF\"]")
                                                   << QStringLiteral("Falha ao decodificar a resposta como UTF-8: sequência de bytes inválida");
        // After a 200 the parser's message appears by itself, without the status and lead-in that
        // notJson() adds for refusals.
        QTest::newRow("list: 200 not JSON") << false << 200 << utf8Json << QByteArray("[{]")
                                            << QString::fromUtf8(simdjson::error_message(simdjson::TAPE_ERROR));
        // The list has to be the outermost value; an array inside an object is not looked for.
        QTest::newRow("list: 200 not an array") << false << 200 << utf8Json << QByteArray(R"({"locations":[]})")
                                                << QStringLiteral("Tipo inválido em \"resposta\": objeto, esperado array");
        QByteArray badSpace = twoLocations;
        // Matches one place, space s-2, and turns its boolean into text. That one value must fail
        // the whole list, not just drop the space.
        badSpace.replace(R"("isOccupied":false)", R"("isOccupied":"false")");
        QTest::newRow("list: 200 with one bad space") << false << 200 << utf8Json << badSpace
                                                      << QStringLiteral("Tipo inválido em \"isOccupied\": texto, esperado booleano");
    }

    void failures() {
        QFETCH(bool, save);
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, inner);
        storeToken(QStringLiteral("t"));
        server.enqueue(ScriptedResponse::json(status, body, contentType));
        ReservaRepository repository(storage, server.baseUrl());
        QString error;
        // The two operations return different result types, so the error text is all that leaves
        // the branches.
        if (save) {
            error = runTask(repository.salvarAlteracoes(space(QStringLiteral("s"), 1, QStringLiteral("n"), true, QStringLiteral("Pcd")))).error;
        } else {
            const auto result = runTask(repository.getLocations());
            // A failed listing must give no value at all, not even the locations read before the
            // bad one.
            QVERIFY(!result.value);
            error = result.error;
        }
        QCOMPARE(error, prefix + inner);
    }

    void transportFailuresKeepTheClientsText() {
        storeToken(QStringLiteral("t"));
        server.enqueue(ScriptedResponse::closeConnection());
        ReservaRepository dropped(storage, server.baseUrl());
        const auto first = runTask(dropped.getLocations());
        // The wording after the prefix is not fixed for a dropped connection, only that there is
        // some.
        QVERIFY2(first.failed && first.error.startsWith(prefix) && first.error.size() > prefix.size(), qPrintable(first.error));

        // Nothing is queued, because this request never reaches the scripted server.
        ReservaRepository unreachable(storage, testsupport::closedPortUrl());
        const auto second = runTask(unreachable.salvarAlteracoes(space(QStringLiteral("s"), 1, QStringLiteral("n"), true, QStringLiteral("Pcd"))));
        QCOMPARE(second.error, prefix + QStringLiteral("Conexão recusada pelo servidor da API (Connection refused)"));
    }

    // A caller acts on what a failure is, never on how its text begins: how far the exchange
    // got, the reply's status, and the API's own message when it refused.
    void failuresSayHowFarTheExchangeGot_data() {
        QTest::addColumn<int>("reply");  // a status to answer with; 0: drop the connection; -1: no server
        QTest::addColumn<QByteArray>("body");
        // The stage is carried as an int, so the enum needs no meta type and a mismatch prints as
        // a number.
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("apiMessage");  // null: not a refusal
        using Stage = CommunicationFailure::Stage;
        QTest::newRow("refusal") << 400 << QByteArray(R"({"error":"Andar inválido"})") << int(Stage::Answered)
                                 << QStringLiteral("Andar inválido");
        // The API's words may look like any other failure's text: still a refusal, word for word.
        QTest::newRow("refusal worded like another failure")
            << 409 << QByteArray(R"({"error":"Resposta da API não é JSON (HTTP 500): x"})") << int(Stage::Answered)
            << QStringLiteral("Resposta da API não é JSON (HTTP 500): x");
        // The fallback text is given as the API's message, so this is still a refusal and the
        // column is not null.
        QTest::newRow("refusal without a message") << 404 << QByteArray("{}") << int(Stage::Answered)
                                                   << QStringLiteral("Erro desconhecido");
        // The server answered, so there is a status, but the page holds no message from the API
        // and the failure is not a refusal.
        QTest::newRow("server error page") << 502 << QByteArray("<html>") << int(Stage::Answered) << QString();
        // The server had the request before closing, so the caller cannot tell whether the save
        // took effect. That is why this stage is kept apart from NotSent.
        QTest::newRow("dropped after the request") << 0 << QByteArray() << int(Stage::Unanswered) << QString();
        QTest::newRow("no connection") << -1 << QByteArray() << int(Stage::NotSent) << QString();
    }

    void failuresSayHowFarTheExchangeGot() {
        QFETCH(int, reply);
        QFETCH(QByteArray, body);
        QFETCH(int, stage);
        QFETCH(QString, apiMessage);
        storeToken(QStringLiteral("t"));
        // For -1 nothing is queued: the request goes to a closed port, and an unused reply would
        // be left over for a later test.
        if (reply > 0) {
            server.enqueue(ScriptedResponse::json(reply, body, reply == 502 ? QByteArray("text/html") : utf8Json));
        } else if (reply == 0) {
            server.enqueue(ScriptedResponse::closeConnection());
        }
        ReservaRepository repository(storage, reply < 0 ? testsupport::closedPortUrl() : server.baseUrl());
        // Wrapped because runTask() is otherwise used here for the failure's text, while this test
        // needs the exception object itself.
        const auto caught = runTask(caughtFailure(
            repository.salvarAlteracoes(space(QStringLiteral("s"), 1, QStringLiteral("n"), true, QStringLiteral("Pcd")))));
        // The outer check shows that no other exception escaped, the inner one that the save did
        // fail. Both must hold before the double dereference below.
        QVERIFY(caught.value && caught.value->has_value());
        const CommunicationFailure& failure = **caught.value;
        QVERIFY(failure.text().startsWith(prefix));
        QCOMPARE(int(failure.stage()), stage);
        // Without a reply the status is 0, whichever of the two stages was reached.
        QCOMPARE(failure.status(), reply > 0 ? reply : 0);
        // A null message column stands for "not a refusal", so an empty text would still count as
        // one.
        QCOMPARE(failure.refusal().has_value(), !apiMessage.isNull());
        if (failure.refusal()) {
            QCOMPARE(failure.refusal()->apiMessage(), apiMessage);
            QCOMPARE(failure.refusal()->status(), reply);
            // The full text is built from the same message that apiMessage() returns, so callers
            // can use the message without cutting up the text.
            QCOMPARE(failure.text(), prefix + QStringLiteral("Exception: Erro ao salvar alterações: ") + apiMessage);
        }
    }

    void noTokenSendsNothing() {
        // No token is stored first: init() has removed it, and both operations must stop before
        // sending.
        ReservaRepository repository(storage, server.baseUrl());
        const auto list = runTask(repository.getLocations());
        const auto save = runTask(repository.salvarAlteracoes(space(QStringLiteral("s"), 1, QStringLiteral("n"), true, QStringLiteral("Pcd"))));
        QCOMPARE(list.error, QStringLiteral("Exception: Usuário não autenticado"));
        QCOMPARE(save.error, QStringLiteral("Exception: Usuário não autenticado"));
        QVERIFY(sent().isEmpty());
    }

    void emptyTokenIsAToken() {
        // A null string is saved, and must come back as a token that exists but is empty. The
        // request is then sent, unlike in noTokenSendsNothing().
        storeToken(QString());
        server.enqueue(ScriptedResponse::json(200, "[]"));
        ReservaRepository repository(storage, server.baseUrl());
        QVERIFY(!runTask(repository.getLocations()).failed);
        QCOMPARE(sent().size(), 1);
        // Only the start is compared, since the space after "Bearer" ends the header value and
        // trailing blanks may be trimmed on the way.
        QVERIFY(sent().first().header("Authorization").startsWith("Bearer"));
    }

    void tokenIsReadForEachRequest() {
        // Built before either token is stored and used for both requests, so a token read at
        // construction or remembered from the first call would show up below.
        ReservaRepository repository(storage, server.baseUrl());
        server.setDefault(ScriptedResponse::json(200, "[]"));
        storeToken(QStringLiteral("first"));
        runTask(repository.getLocations());
        storeToken(QStringLiteral("second"));
        runTask(repository.getLocations());
        // The server is shared with later tests, so its default is changed here, ahead of the
        // comparisons: a failing QCOMPARE returns at once and would skip it.
        server.setDefault(ScriptedResponse::json(200, "{}"));
        QCOMPARE(sent().size(), 2);
        QCOMPARE(sent()[0].header("Authorization"), QByteArray("Bearer first"));
        QCOMPARE(sent()[1].header("Authorization"), QByteArray("Bearer second"));
    }

    // A stored token with a line break would start a header of its own: nothing is sent.
    void tokenThatWouldSplitTheHeaderIsNotSent() {
        // The store accepts such a token, so the check has to happen when the header is built.
        storeToken(QStringLiteral("t\r\nX-Injected: 1"));
        ReservaRepository repository(storage, server.baseUrl());
        const auto result = runTask(repository.getLocations());
        QVERIFY(result.failed);
        // The message must not repeat the token, so part of its text is searched for in the error.
        QVERIFY2(result.error.startsWith(prefix) && !result.error.contains(QStringLiteral("X-Injected")), qPrintable(result.error));
        QVERIFY(sent().isEmpty());
    }

    void malformedAddressFailsWithoutThePrefix() {
        // With a token present the failure can only come from the address, not from a missing
        // sign-in.
        storeToken(QStringLiteral("t"));
        ReservaRepository repository(storage, QStringLiteral("not an address"));
        const auto list = runTask(repository.getLocations());
        const auto save = runTask(repository.salvarAlteracoes(space(QStringLiteral("s"), 1, QStringLiteral("n"), true, QStringLiteral("Pcd"))));
        QVERIFY2(list.error.startsWith(QStringLiteral("Exception: Endereço da API inválido")), qPrintable(list.error));
        QVERIFY2(save.error.startsWith(QStringLiteral("Exception: Endereço da API inválido")), qPrintable(save.error));
    }

    // The screen drops its client after starting an operation; the operation goes on.
    void clientMayGoAwayWhileTheOperationRuns() {
        storeToken(QStringLiteral("t"));
        server.enqueue(ScriptedResponse::json(201, QByteArray()));
        auto repository = std::make_unique<ReservaRepository>(storage, server.baseUrl());
        // QCoro starts a task at the call and returns at its first suspension, so the save is
        // already under way when the repository is destroyed below.
        QCoro::Task<void> task =
            repository->salvarAlteracoes(space(QStringLiteral("s"), 1, QStringLiteral("n"), true, QStringLiteral("Pcd")));
        // From here on the coroutine may use only what it holds itself or what outlives it, such
        // as the storage; reading a member of the repository after resuming would touch freed
        // memory.
        repository.reset();
        const auto result = runTask(std::move(task));
        QVERIFY2(!result.failed, qPrintable(result.error));
        // The save must have gone out exactly once, neither cancelled nor repeated when its client
        // went away.
        QCOMPARE(sent().size(), 1);
    }
};

// Defines main(), so this test is a program of its own and cannot be linked together with another
// test that does the same. It runs on QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TstReservaRepository)
#include "tst_reserva_repository.moc"
