// The client's TLS path against the real stand-in API serving HTTPS with a certificate made
// for this test: refused while nobody vouches for it, before any request reaches the server;
// accepted once the test trusts it as an authority.
#include "net/HttpClient.h"
#include "repositories/AuthRepository.h"
#include "repositories/ReservaRepository.h"
#include "services/KeychainStore.h"
#include "services/StorageService.h"

#include "ApiServerProcess.h"
#include "TestSupport.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPrefix = QStringLiteral("Exception: Erro na comunicação com a API: ");

// The access log's request lines ("PUT /Login 200"), without the server's other messages.
QStringList requestLines(const QByteArray& log) {
    static const QRegularExpression line(QStringLiteral("^[A-Z]+ /.*$"), QRegularExpression::MultilineOption);
    QStringList lines;
    for (auto it = line.globalMatch(QString::fromUtf8(log)); it.hasNext();) {
        lines.append(it.next().captured());
    }
    return lines;
}

}  // namespace

class TstTlsE2e : public QObject {
    Q_OBJECT
    const QString email = QStringLiteral("admin@tuvira.test");
    const QString password = QStringLiteral("senha-do-teste-tls");
    QTemporaryDir dir;
    QString certificate;
    std::unique_ptr<ApiServerProcess> server;
    StorageService storage{std::make_unique<KeychainStore>()};
    const QSslConfiguration systemDefault = QSslConfiguration::defaultConfiguration();

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // A self-signed certificate (its own authority) for the loopback address.
        certificate = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::ForwardedChannels);
        openssl.start(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=tuvira-api de teste"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
             QStringLiteral("-out"), certificate});
        QVERIFY2(openssl.waitForFinished(60000), "openssl did not finish");
        QCOMPARE(openssl.exitCode(), 0);

        server = std::make_unique<ApiServerProcess>(
            email, password, true,
            QStringList{QStringLiteral("--cert"), certificate, QStringLiteral("--key"), key}, true);
        QVERIFY2(server->started(), server->log().constData());
        QVERIFY(server->baseUrl().startsWith(QLatin1String("https://127.0.0.1:")));
    }

    void cleanupTestCase() {
        QSslConfiguration::setDefaultConfiguration(systemDefault);
        // Kept-alive TLS connections are closed now, while the event loop still runs, so
        // their sockets and OpenSSL state are gone before the process ends.
        HttpClient::manager().clearConnectionCache();
        QTest::qWait(200);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        server.reset();
    }

    void selfSignedCertificateIsRefusedBeforeAnyRequestLeaves() {
        QVERIFY(!runTask(storage.deleteToken()).failed);
        AuthRepository auth(storage, server->baseUrl() + QLatin1Char('/'));
        const auto signIn = runTask(auth.login(email, password));
        QVERIFY(signIn.done);
        QVERIFY(signIn.failed);
        QVERIFY2(signIn.error.startsWith(kPrefix), qPrintable(signIn.error));
        // The TLS layer's own reason is kept in the text.
        QVERIFY2(signIn.error.contains(QLatin1String("self-signed")), qPrintable(signIn.error));
        QVERIFY(!runTask(storage.getToken()).value->has_value());

        QVERIFY(!runTask(storage.saveToken(QStringLiteral("token-que-nao-deve-sair"))).failed);
        ReservaRepository reservas(storage, server->baseUrl());
        const auto list = runTask(reservas.getLocations());
        QVERIFY(list.done);
        QVERIFY(list.failed);
        QVERIFY2(list.error.startsWith(kPrefix), qPrintable(list.error));
        QVERIFY(!runTask(storage.deleteToken()).failed);

        // Neither request reached the server: its access log has no line (the next test shows
        // that a request that does arrive is logged).
        QCOMPARE(requestLines(server->log()), QStringList());
    }

    void trustedAuthorityIsAccepted() {
        const QList<QSslCertificate> authority = QSslCertificate::fromPath(certificate);
        QCOMPARE(authority.size(), 1);
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificates(authority);
        QSslConfiguration::setDefaultConfiguration(trusting);
        // Connections to this server opened so far were set up without the authority.
        HttpClient::manager().clearConnectionCache();

        AuthRepository auth(storage, server->baseUrl() + QLatin1Char('/'));
        const auto signIn = runTask(auth.login(email, password));
        QVERIFY2(!signIn.failed, qPrintable(signIn.error));
        const auto stored = runTask(storage.getToken());
        QVERIFY(stored.value->has_value());
        QVERIFY(stored.value->value() == signIn.value->token);

        ReservaRepository reservas(storage, server->baseUrl());
        const auto list = runTask(reservas.getLocations());
        QVERIFY2(!list.failed, qPrintable(list.error));
        QCOMPARE(list.value->size(), 4);  // the demo locations

        // Exactly these two requests arrived, the refused ones of the test before never did.
        QTRY_COMPARE(requestLines(server->log()), (QStringList{QStringLiteral("PUT /Login 200"),
                                                               QStringLiteral("POST /Location/list 200")}));
    }
};

QTEST_GUILESS_MAIN(TstTlsE2e)
#include "tst_tls_e2e.moc"
