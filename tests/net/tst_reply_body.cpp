/*
 * Feeds ReplyBody::toText reply bodies paired with a Content-Type value and checks the text that
 * comes back or the failure that is thrown. decodesByCharset runs once per row of
 * decodesByCharset_data. One column carries both outcomes: a leading "!" marks a row that must
 * fail, so a decoding that wrongly succeeds there cannot equal the expected text.
 */
#include "core/Failure.h"
#include "net/ReplyBody.h"

#include <QTest>

class TstReplyBody : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesByCharset_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");  // "!" + start of the failure text when it fails
        const QByteArray utf8E = "\"\xC3\xA9\"";
        const QByteArray latinE = "\"\xE9\"";
        QTest::newRow("utf-8") << QByteArray("application/json; charset=utf-8") << utf8E << QStringLiteral("\"é\"");
        QTest::newRow("UTF-8 quoted") << QByteArray("application/json;charset=\"UTF-8\"") << utf8E
                                      << QStringLiteral("\"é\"");
        // Latin-1 gives one character per byte, so the two UTF-8 bytes of é come out as two: C3 is
        // Ã and A9 is ©.
        QTest::newRow("no charset: latin-1") << QByteArray("application/json") << utf8E
                                             << QStringLiteral("\"Ã©\"");
        QTest::newRow("no header: latin-1") << QByteArray() << latinE << QStringLiteral("\"é\"");
        QTest::newRow("iso-8859-1") << QByteArray("text/plain; charset=ISO-8859-1") << latinE
                                    << QStringLiteral("\"é\"");
        QTest::newRow("unknown name: latin-1") << QByteArray("application/json; charset=windows-1252")
                                               << latinE << QStringLiteral("\"é\"");
        QTest::newRow("us-ascii plain") << QByteArray("application/json; charset=us-ascii")
                                        << QByteArray("\"a\"") << QStringLiteral("\"a\"");
        QTest::newRow("us-ascii high byte") << QByteArray("application/json; charset=US-ASCII") << latinE
                                            << QStringLiteral("!Falha ao decodificar a resposta como US-ASCII");
        // C3 opens a two-byte sequence and needs a byte from 80 to BF after it; 28 is "(", so the
        // decoding fails.
        QTest::newRow("utf-8 malformed") << QByteArray("application/json; charset=utf-8")
                                         << QByteArray("\"\xC3\x28\"")
                                         << QStringLiteral("!Falha ao decodificar a resposta como UTF-8");
    }

    void decodesByCharset() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        try {
            const QString text = ReplyBody::toText(body, contentType);
            QCOMPARE(text, expected);
        } catch (const Failure& failure) {
            // A throw in an unmarked row fails here and prints its text. In a marked row mid(1)
            // drops the mark, and startsWith leaves the end of the message free.
            QVERIFY2(expected.startsWith(QLatin1Char('!')), qPrintable(failure.text()));
            QVERIFY2(failure.text().startsWith(expected.mid(1)), qPrintable(failure.text()));
        }
    }
};

QTEST_GUILESS_MAIN(TstReplyBody)
#include "tst_reply_body.moc"
