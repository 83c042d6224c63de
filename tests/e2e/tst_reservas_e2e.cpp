// The reservation client and the location registration against the real stand-in API:
// what one saves, the next list shows.
#include "app/EditableText.h"
#include "app/Locator.h"
#include "models/ParkingSpaceKind.h"
#include "pages/localizacao/LocalizacaoCadastroState.h"
#include "repositories/AuthRepository.h"
#include "repositories/RegistrationKeys.h"
#include "repositories/ReservaRepository.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include "ApiServerProcess.h"
#include "TestSupport.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <optional>

namespace {

// A loopback relay in front of the API that passes every byte both ways, except the answer to
// the first location registration: that request reaches the API, and the connection is cut
// as its answer comes back. It records the Idempotency-Key of each registration it relays.
class RelayQuePerdeAResposta : public QObject {
public:
    // Listening without a port number lets the system pick a free one, which baseUrl() then
    // reports.
    explicit RelayQuePerdeAResposta(const QString& apiUrl) : m_api(QUrl(apiUrl)) {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                relay(client);
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    const QList<QByteArray>& chaves() const { return m_chaves; }

private:
    void relay(QTcpSocket* client) {
        // The API socket is a child of the client socket, so the deleteLater() on the client's
        // disconnection frees both ends of the pair.
        auto* api = new QTcpSocket(client);
        api->connectToHost(m_api.host(), quint16(m_api.port()));
        // This flag belongs to one connection and is shared by the two handlers below, while
        // m_cortou belongs to the whole relay. Together they cut only the connection that carried
        // the first registration; a second registration finds m_cortou set and is relayed whole.
        auto cortar = std::make_shared<bool>(false);
        connect(client, &QTcpSocket::readyRead, api, [this, client, api, cortar] {
            const QByteArray bytes = client->readAll();
            static const QRegularExpression chave(QStringLiteral("\r\nIdempotency-Key: ([^\r]*)\r\n"),
                                                   QRegularExpression::CaseInsensitiveOption);
            // The space after the path matters: "POST /Location/list ", the request for the list,
            // does not match and is neither recorded nor cut. The key is looked for in the bytes
            // that begin with the request line; if it is not there, an empty key is recorded.
            if (bytes.startsWith("POST /Location ")) {
                m_chaves.append(chave.match(QString::fromLatin1(bytes)).captured(1).toLatin1());
                if (!m_cortou) {
                    m_cortou = true;
                    *cortar = true;
                }
            }
            // Bytes written before the connection to the API is up wait in the socket's buffer, so
            // nothing the client sends early is lost.
            api->write(bytes);
        });
        connect(api, &QTcpSocket::readyRead, client, [client, api, cortar] {
            // The cut waits for the API's first answer bytes, which show that the request got
            // there. abort() drops the connection at once, and the client receives none of the
            // answer.
            if (*cortar) {
                client->abort();
                return;
            }
            client->write(api->readAll());
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        // disconnectFromHost() still sends what is waiting to be written, so an answer that ends
        // with the API closing the connection arrives complete.
        connect(api, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    }

    QUrl m_api;
    QTcpServer m_server;
    QList<QByteArray> m_chaves;
    bool m_cortou = false;
};

}  // namespace

class TstReservasE2e : public QObject {
    Q_OBJECT
    const QString email = QStringLiteral("gestor@tuvira.test");
    const QString password = QStringLiteral("outra-senha-de-teste");
    std::unique_ptr<ApiServerProcess> server;

    StorageService& storage() { return locator().get<StorageService>(); }

    // A failed request becomes a warning and an empty list, so the callers' checks of size or
    // presence fail with the reason already printed.
    QList<LocationModel> locations() {
        ReservaRepository repository(storage(), server->baseUrl());
        const auto result = runTask(repository.getLocations());
        if (result.failed) {
            qWarning("%s", qPrintable(result.error));
            return {};
        }
        return *result.value;
    }

private Q_SLOTS:
    void initTestCase() {
        // The registrations come first because storage(), used by the sign-in below, takes its
        // object from the locator. The token of that sign-in stays in the store and serves the
        // tests that follow.
        locator().registerLazySingleton<StorageService>(
            [] { return std::make_unique<StorageService>(std::make_unique<KeychainStore>()); });
        locator().registerLazySingleton<RegistrationKeys>([] { return std::make_unique<RegistrationKeys>(); });
        server = std::make_unique<ApiServerProcess>(email, password, true);
        QVERIFY(server->started());
        // The registration screen's state is given no address in these tests; this variable
        // directs it, and one test later points it at a relay.
        qputenv("TUVIRA_API_URL", server->baseUrl().toUtf8());
        AuthRepository auth(storage(), server->baseUrl() + QLatin1Char('/'));
        QVERIFY(!runTask(auth.login(email, password)).failed);
    }

    void cleanupTestCase() {
        server.reset();
        locator().reset();
    }

    void savedSpaceIsSeenInTheNextList() {
        const QList<LocationModel> before = locations();
        // Qt Test runs the slots in the order they are declared. The four demo locations are
        // counted before any test adds one; the later count of five relies on that.
        QCOMPARE(before.size(), 4);
        const ParkingSpaceModel original = before.first().parkingSpaces().first();
        // Inverting the current value makes the edit a real change whatever the demo data holds.
        const bool occupied = !original.isOccupied();
        const ParkingSpaceModel edited(original.id(), -2, original.name(), occupied, QStringLiteral("Pcd"));

        ReservaRepository repository(storage(), server->baseUrl());
        const auto saved = runTask(repository.salvarAlteracoes(edited));
        QVERIFY2(!saved.failed, qPrintable(saved.error));

        const QList<LocationModel> after = locations();
        // Without this flag a space missing from the new list would skip every comparison and the
        // test would pass.
        bool found = false;
        for (const ParkingSpaceModel& space : after.first().parkingSpaces()) {
            if (space.id() == original.id()) {
                found = true;
                QCOMPARE(space.floor(), -2);
                QCOMPARE(space.isOccupied(), occupied);
                QCOMPARE(space.type(), QStringLiteral("Pcd"));
                QCOMPARE(ParkingSpaceKind::saveCode(space.type()), 2);
            }
        }
        QVERIFY(found);
    }

    // The save sends code 2 for a "Moto" space; an edit of its occupancy alone keeps its kind.
    void otherKindSurvivesAnOccupancyEdit() {
        std::optional<ParkingSpaceModel> moto;
        for (const LocationModel& location : locations()) {
            for (const ParkingSpaceModel& space : location.parkingSpaces()) {
                if (!moto && space.type() == QStringLiteral("Moto")) {
                    moto = space;
                }
            }
        }
        QVERIFY(moto);
        const ParkingSpaceModel edited(moto->id(), moto->floor(), moto->name(), !moto->isOccupied(), moto->type());
        ReservaRepository repository(storage(), server->baseUrl());
        const auto saved = runTask(repository.salvarAlteracoes(edited));
        QVERIFY2(!saved.failed, qPrintable(saved.error));

        bool found = false;
        for (const LocationModel& location : locations()) {
            for (const ParkingSpaceModel& space : location.parkingSpaces()) {
                if (space.id() == moto->id()) {
                    found = true;
                    // "Pcd" is saved as code 2 as well, so the code alone cannot tell the two
                    // kinds apart; getting "Moto" back shows that the kind was not replaced by the
                    // other one.
                    QCOMPARE(space.type(), QStringLiteral("Moto"));
                    QCOMPARE(space.isOccupied(), !moto->isOccupied());
                }
            }
        }
        QVERIFY(found);
    }

    void registeredLocationWithFractionalRatesIsListed() {
        LocalizacaoCadastroState state;
        state.nomeLocalizacaoInput->setText(QStringLiteral("Garagem São João"));
        state.enderecoInput->setText(QStringLiteral("Rua das Flores, 12"));
        state.tempoLrInput->setText(QStringLiteral("15"));
        state.taxaCancelamentoInput->setText(QStringLiteral("2.5"));
        state.taxaReservaInput->setText(QStringLiteral("1"));
        state.taxaCustoHoraInput->setText(QStringLiteral("7.25"));
        QStringList messages;
        state.cadastrar([&messages](const QString& text) { messages.append(text); });
        // The answer arrives through the event loop, which this macro keeps running while it
        // retries. Comparing the whole list also rejects a second message or an error text.
        QTRY_COMPARE(messages, QStringList{QStringLiteral("Dados enviados com sucesso")});

        // A location with fractional tariffs does not break the list for every location.
        const QList<LocationModel> listed = locations();
        // Four demo locations and the one just registered.
        QCOMPARE(listed.size(), 5);
        bool found = false;
        for (const LocationModel& location : listed) {
            if (location.name() == QStringLiteral("Garagem São João")) {
                found = true;
                QVERIFY(location.parkingSpaces().isEmpty());
            }
        }
        QVERIFY(found);
    }

    // The answer to a registration is lost on its way back; the administrator types the same
    // location on a new registration screen: the API holds it once.
    void locationSentAgainAfterALostAnswerIsRegisteredOnce() {
        const QString nome = QStringLiteral("Garagem Resposta Perdida");
        // Counted here rather than written as a number, so the test does not depend on how many
        // locations earlier tests added.
        const qsizetype before = locations().size();
        RelayQuePerdeAResposta relay(server->baseUrl());
        qputenv("TUVIRA_API_URL", relay.baseUrl().toUtf8());
        // A failed check returns from the test at once; the guard still puts the server's address
        // back for the tests after it.
        const auto restore = qScopeGuard([this] { qputenv("TUVIRA_API_URL", server->baseUrl().toUtf8()); });
        // Each call builds a new state, as a newly opened screen would. A key that is equal in
        // both calls must therefore be kept somewhere that outlives the state.
        auto cadastrar = [&nome] {
            LocalizacaoCadastroState state;
            state.nomeLocalizacaoInput->setText(nome);
            state.enderecoInput->setText(QStringLiteral("Rua do Retorno, 5"));
            state.tempoLrInput->setText(QStringLiteral("10"));
            state.taxaCancelamentoInput->setText(QStringLiteral("2"));
            state.taxaReservaInput->setText(QStringLiteral("1.5"));
            state.taxaCustoHoraInput->setText(QStringLiteral("8"));
            QStringList messages;
            state.cadastrar([&messages](const QString& text) { messages.append(text); });
            testsupport::spinUntil([&messages] { return !messages.isEmpty(); });
            // value(0) gives an empty string when no message came in time, so the comparisons
            // below fail instead of reading past the end.
            return messages.value(0);
        };
        const QString perdida = cadastrar();
        QVERIFY2(perdida.startsWith(QStringLiteral("Sem resposta válida da API: ")), qPrintable(perdida));
        QCOMPARE(cadastrar(), QStringLiteral("Dados enviados com sucesso"));

        QCOMPARE(relay.chaves().size(), 2);
        QVERIFY(!relay.chaves().first().isEmpty());
        // The same key on both requests, together with a list that grew by one, shows that the
        // repeated registration created nothing new.
        QCOMPARE(relay.chaves().last(), relay.chaves().first());
        const QList<LocationModel> listed = locations();
        QCOMPARE(listed.size(), before + 1);
        QCOMPARE(std::count_if(listed.begin(), listed.end(),
                               [&nome](const LocationModel& location) { return location.name() == nome; }),
                 1);
    }

    void refusedTokenIsReported() {
        // This replaces the valid token of initTestCase(), so tests that need to be signed in have
        // to be declared before this one.
        QVERIFY(!runTask(storage().saveToken(QStringLiteral("not-a-token"))).failed);
        ReservaRepository repository(storage(), server->baseUrl());
        const auto result = runTask(repository.getLocations());
        QVERIFY(result.failed);
        QVERIFY2(result.error.startsWith(QStringLiteral("Exception: Erro na comunicação com a API: Exception: "
                                                        "Erro ao obter localizações da API: ")),
                 qPrintable(result.error));
    }
};

QTEST_GUILESS_MAIN(TstReservasE2e)
#include "tst_reservas_e2e.moc"
