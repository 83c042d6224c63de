// The sign-in client against the real stand-in API: the token lands in the Secret Service.
#include "repositories/AuthRepository.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include "ApiServerProcess.h"
#include "TestSupport.h"

#include <QTest>

class TstAuthE2e : public QObject {
    Q_OBJECT
    StorageService storage{std::make_unique<KeychainStore>()};

private Q_SLOTS:
    void signInStoresTheServersTokenAndRefusalCarriesItsMessage() {
        const QString email = QStringLiteral("admin@tuvira.test");
        // The "ç" makes the password non-ASCII, so it has to survive as UTF-8 both on the server's
        // standard input and in the sign-in request.
        const QString password = QStringLiteral("s3nha-de-teste-ç");
        ApiServerProcess server(email, password, false);
        QVERIFY(server.started());
        // The token store outlives the test run, so a token left there earlier would break the
        // check that a refused sign-in stores none.
        QVERIFY(!runTask(storage.deleteToken()).failed);

        AuthRepository repository(storage, server.baseUrl() + QLatin1Char('/'));
        const auto wrong = runTask(repository.login(email, QStringLiteral("errada")));
        QVERIFY(wrong.failed);
        QCOMPARE(wrong.error, QStringLiteral("Exception: Erro na comunicação com a API: "
                                             "Exception: E-mail ou senha inválidos"));
        // The refusal must leave the store empty, or the token found after the second sign-in
        // would prove nothing.
        QVERIFY(!runTask(storage.getToken()).value->has_value());

        const auto ok = runTask(repository.login(email, password));
        QVERIFY2(!ok.failed, qPrintable(ok.error));
        QCOMPARE(ok.value->email, email);
        const auto stored = runTask(storage.getToken());
        QVERIFY(stored.value->has_value());
        // QVERIFY on the comparison, unlike QCOMPARE, does not print the token when it fails.
        QVERIFY(stored.value->value() == ok.value->token);
        QVERIFY(!ok.value->token.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstAuthE2e)
#include "tst_auth_e2e.moc"
