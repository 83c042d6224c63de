#include "core/Failure.h"
#include "net/ApiUrl.h"

#include <QTest>

namespace {

QString refused(QStringView shown, const QString& why) {
    return QStringLiteral("Exception: Endereço da API recusado: %1 (%2)").arg(shown, why);
}

void row(const char* name, QStringView base, QStringView rest, QStringView expected) {
    QTest::newRow(name) << base.toString() << rest.toString() << expected.toString();
}

const QString inClear = QStringLiteral(
    "sem https, senha e token iriam sem criptografia; http só é aceito para localhost, 127.0.0.0/8 e ::1");

}  // namespace

class TstApiUrl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The address of every request, from the base address setting and the request's own part.
    void addresses_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("expected");  // the address, or "!" + the failure's text

        const QString userInfo = QStringLiteral("não pode conter usuário nem senha");
        const QString queryOrFragment = QStringLiteral("não pode conter \"?\" nem \"#\"");
        row("https", u"https://api.tuvira.com.br", u"/Location/list", u"https://api.tuvira.com.br/Location/list");
        row("https, port, path, capitals", u"HTTPS://Api.Tuvira.com.br:8443/v1/", u"Login", u"https://api.tuvira.com.br:8443/v1/Login");
        row("http on 127.0.0.1", u"http://127.0.0.1:8080/", u"Login", u"http://127.0.0.1:8080/Login");
        row("http on 127.45.6.7", u"http://127.45.6.7", u"/Location", u"http://127.45.6.7/Location");
        row("http on localhost", u"http://LocalHost:8080", u"/Location", u"http://localhost:8080/Location");
        row("http on ::1", u"http://[::1]:8080", u"/ParkingSpace?id=a%26b", u"http://[::1]:8080/ParkingSpace?id=a%26b");
        row("http elsewhere", u"http://api.tuvira.com.br", u"/Location/list", u'!' + refused(u"http://api.tuvira.com.br", inClear));
        row("http on the LAN", u"http://192.168.0.10:8080/", u"Login", u'!' + refused(u"http://192.168.0.10:8080/", inClear));
        row("http on 128.0.0.1", u"http://128.0.0.1", u"/Location", u'!' + refused(u"http://128.0.0.1", inClear));
        row("http on localhost.example", u"http://localhost.example", u"/Location", u'!' + refused(u"http://localhost.example", inClear));
        row("http on ::2", u"http://[::2]", u"/Location", u'!' + refused(u"http://[::2]", inClear));
        // The password is never shown back.
        row("user and password", u"https://ana:s3nha@api.tuvira.com.br", u"/Location", u'!' + refused(u"https://api.tuvira.com.br", userInfo));
        row("empty user info", u"http://@127.0.0.1:8080", u"/Location", u'!' + refused(u"http://127.0.0.1:8080", userInfo));
        row("query", u"https://api.tuvira.com.br?x=1", u"/Location", u'!' + refused(u"https://api.tuvira.com.br?x=1", queryOrFragment));
        // Joined as text, "#" would turn every path into a fragment and send every request to "/".
        row("fragment", u"http://127.0.0.1:8080#", u"/Location/list", u'!' + refused(u"http://127.0.0.1:8080#", queryOrFragment));
        row("fragment before the slash", u"https://api.tuvira.com.br#/", u"Login", u'!' + refused(u"https://api.tuvira.com.br#/", queryOrFragment));
        row("other scheme", u"ftp://127.0.0.1", u"/Location", u"!Exception: Endereço da API inválido: ftp://127.0.0.1");
        row("not an address", u"not an address", u"/Location", u"!Exception: Endereço da API inválido: not an address");
    }

    void addresses() {
        QFETCH(QString, base);
        QFETCH(QString, rest);
        QFETCH(QString, expected);
        QString outcome;
        try {
            outcome = ApiUrl::build(base, rest).toString(QUrl::FullyEncoded);
        } catch (const Failure& failure) {
            outcome = QLatin1Char('!') + failure.text();
        }
        QCOMPARE(outcome, expected);
    }
};

QTEST_GUILESS_MAIN(TstApiUrl)
#include "tst_api_url.moc"
