// Every file of the JSONTestSuite parsing corpus (tests/data/jsontestsuite) through the two
// ways a reply body is read: the locations decoding of a 200 reply and the refusal path
// (charset decoding, JSON reader, the "error" member). A file the corpus marks as invalid
// must be refused by both; no file may end in anything but a result or a Failure.
#include "core/Failure.h"
#include "core/JsonReader.h"
#include "net/LocationsReply.h"
#include "net/ReplyBody.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QByteArray kUtf8 = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kNoCharset = QByteArrayLiteral("application/json");

enum class Outcome { Accepted, Refused, OtherException };

template <class F>
Outcome outcomeOf(F&& read) {
    try {
        read();
        return Outcome::Accepted;
    } catch (const Failure&) {
        return Outcome::Refused;
    } catch (...) {
        return Outcome::OtherException;
    }
}

Outcome decoding(const QByteArray& body, const QByteArray& contentType) {
    return outcomeOf([&] { LocationsReply::decode(body, contentType); });
}

Outcome refusal(const QByteArray& body, const QByteArray& contentType) {
    return outcomeOf([&] {
        const QByteArray text = ReplyBody::toUtf8(body, contentType);
        JsonReader reader;
        JsonReader::refusalMessage(reader.parse(text), QStringLiteral("Erro desconhecido"));
    });
}

// Only parsing, the first step of both: tells whether a file is read as JSON at all.
Outcome parsing(const QByteArray& body, const QByteArray& contentType) {
    return outcomeOf([&] {
        JsonReader reader;
        reader.parse(ReplyBody::toUtf8(body, contentType));
    });
}

}  // namespace

class TstJsonTestSuite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theWholeCorpusIsThere() {
        const QStringList files = QDir(QStringLiteral(JSON_TEST_SUITE_DIR)).entryList(QDir::Files);
        QCOMPARE(files.size(), 318);
        QCOMPARE(files.filter(QRegularExpression(QStringLiteral("^n_"))).size(), 188);
    }

    void everyFile_data() {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(JSON_TEST_SUITE_DIR));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QTest::newRow(name.toUtf8().constData()) << dir.filePath(name);
        }
    }

    void everyFile() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray body = file.readAll();
        const QString name = QFileInfo(path).fileName();

        for (const QByteArray& contentType : {kUtf8, kNoCharset}) {
            const Outcome decoded = decoding(body, contentType);
            const Outcome refused = refusal(body, contentType);
            QVERIFY(decoded != Outcome::OtherException);
            QVERIFY(refused != Outcome::OtherException);
            if (name.startsWith(QLatin1String("n_"))) {
                QCOMPARE(decoded, Outcome::Refused);
                QCOMPARE(refused, Outcome::Refused);
            }
        }
        // The reader is not simply refusing everything: a valid document reads as JSON.
        if (name.startsWith(QLatin1String("y_"))) {
            QCOMPARE(parsing(body, kUtf8), Outcome::Accepted);
        }
    }
};

QTEST_GUILESS_MAIN(TstJsonTestSuite)
#include "tst_json_test_suite.moc"
