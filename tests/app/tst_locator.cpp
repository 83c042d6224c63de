/*
 * Tests the service locator and the setting for the API address. The locator is one object shared
 * by the whole program, so cleanup empties it after each test and a test registers afresh what it
 * needs. The address test goes through the TUVIRA_API_URL environment variable, one table row at a
 * time.
 */
#include "app/Locator.h"
#include "app/Settings.h"
#include "app/SetupLocator.h"
#include "repositories/AuthRepository.h"
#include "services/AuthService.h"
#include "services/StorageService.h"

#include <QTest>

class TstLocator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { locator().reset(); }

    void servicesAreLazySingletonsSharingOneTokenStore() {
        setupLocator();
        QVERIFY(!locator().isCreated<StorageService>());
        QVERIFY(!locator().isCreated<AuthRepository>());
        QVERIFY(!locator().isCreated<AuthService>());

        // Asking for this service alone must also build the two others.
        AuthService& service = locator().get<AuthService>();
        QVERIFY(locator().isCreated<StorageService>());
        QVERIFY(locator().isCreated<AuthRepository>());
        QCOMPARE(&locator().get<AuthService>(), &service);

        StorageService& storage = locator().get<StorageService>();
        QCOMPARE(&locator().get<StorageService>(), &storage);
        // Compared by address: the repository works on the store that the locator hands out, not
        // on one of its own.
        QCOMPARE(&locator().get<AuthRepository>().storage(), &storage);
        QVERIFY(locator().get<AuthRepository>().url().endsWith(QLatin1String("/")));
    }

    void factoryRunsOnceAndItsFailureReachesTheCaller() {
        struct Counted {
            int n;
        };
        int runs = 0;
        // Fails on its first run only. A failure must leave nothing stored, so the next get runs
        // the factory again and yields 2; the one after reuses that object and runs stays at 2.
        locator().registerLazySingleton<Counted>([&runs] {
            ++runs;
            if (runs == 1) {
                throw std::runtime_error("factory failed");
            }
            return std::make_unique<Counted>(Counted{runs});
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, locator().get<Counted>());
        QCOMPARE(locator().get<Counted>().n, 2);
        QCOMPARE(locator().get<Counted>().n, 2);
        QCOMPARE(runs, 2);
        // A type can be registered once: a second factory throws and does not replace the first.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 locator().registerLazySingleton<Counted>([] { return std::make_unique<Counted>(); }));
    }

    void apiAddressSetting_data() {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("auth");
        QTest::newRow("plain") << QByteArray("https://api.tuvira.com.br") << "https://api.tuvira.com.br"
                               << "https://api.tuvira.com.br/";
        QTest::newRow("slash") << QByteArray("http://h:81/") << "http://h:81" << "http://h:81/";
        // However many slashes end the variable, the base keeps none and the authentication
        // address has exactly one.
        QTest::newRow("slashes") << QByteArray("http://h:81///") << "http://h:81" << "http://h:81/";
        // A null array means that the variable is not set at all; the blank row below sets it to
        // spaces.
        QTest::newRow("unset") << QByteArray() << QStringLiteral(TUVIRA_DEFAULT_API_URL_FOR_TESTS)
                               << QStringLiteral(TUVIRA_DEFAULT_API_URL_FOR_TESTS "/");
        QTest::newRow("blank") << QByteArray("  ") << QStringLiteral(TUVIRA_DEFAULT_API_URL_FOR_TESTS)
                               << QStringLiteral(TUVIRA_DEFAULT_API_URL_FOR_TESTS "/");
    }

    void apiAddressSetting() {
        QFETCH(QByteArray, env);
        QFETCH(QString, base);
        QFETCH(QString, auth);
        if (env.isNull()) {
            qunsetenv("TUVIRA_API_URL");
        } else {
            qputenv("TUVIRA_API_URL", env);
        }
        // Both must follow the variable as it is now, not a value kept from an earlier row.
        QCOMPARE(Settings::apiBaseUrl(), base);
        QCOMPARE(Settings::authBaseUrl(), auth);
        qunsetenv("TUVIRA_API_URL");
    }
};

QTEST_GUILESS_MAIN(TstLocator)
#include "tst_locator.moc"
