#include "app/AllocatorTuning.h"
#include "core/Failure.h"
#include "core/JsonReader.h"
#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"
#include "net/LocationsReply.h"

#include "RecordDump.h"

#include <QPoint>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using Members = QList<QPair<QByteArray, QByteArray>>;  // key, raw member text

const Members baseSpace = {
    {"id", R"("id":"s-1")"},
    {"floor", R"("floor":2)"},
    {"name", R"("name":"Vaga 1")"},
    {"isOccupied", R"("isOccupied":true)"},
    {"type", R"("type":"Electric")"},
};

QByteArray object(const Members& members) {
    QByteArrayList parts;
    for (const auto& member : members) {
        parts.append(member.second);
    }
    return '{' + parts.join(',') + '}';
}

// `members` with the member `key` replaced by `raw` (removed when `raw` is empty); an empty
// key appends `raw`.
Members changed(Members members, const QByteArray& key, const QByteArray& raw) {
    if (key.isEmpty()) {
        members.append({QByteArray(), raw});
        return members;
    }
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members[i].first == key) {
            if (raw.isEmpty()) {
                members.removeAt(i);
            } else {
                members[i].second = raw;
            }
        }
    }
    return members;
}

Members baseLocation(const QByteArray& spaces) {
    return {
        {"id", R"("id":"loc-1")"},
        {"name", R"("name":"Centro")"},
        {"address", R"("address":"Rua A, 10")"},
        {"reservationGraceInMinutes", R"("reservationGraceInMinutes":15)"},
        {"cancellationFeeRate", R"("cancellationFeeRate":5)"},
        {"reservationFeeRate", R"("reservationFeeRate":3)"},
        {"hourlyParkingRate", R"("hourlyParkingRate":10)"},
        {"parkingSpaces", R"("parkingSpaces":)" + spaces},
    };
}


// The record's dump, or "!" + the failure's text.
QString decodeLocation(const QByteArray& json) {
    try {
        JsonReader reader;
        return dump(LocationModel::fromJson(JsonReader::requireObject(reader.parse(json), "resposta")));
    } catch (const Failure& failure) {
        return QLatin1Char('!') + failure.text();
    }
}

QString typeFailure(const char* key, const char* found, const char* expected) {
    return QStringLiteral("!Tipo inválido em \"%1\": %2, esperado %3")
        .arg(QString::fromUtf8(key), QString::fromUtf8(found), QString::fromUtf8(expected));
}

const QString plain = QStringLiteral("loc-1|Centro|[s-1,2,Vaga 1,true,Electric]");

// The texts of 40 locations, about 19 MB together: large enough to be read one location at a
// time. Made once.
const QByteArrayList& fortyLocations() {
    static const QByteArrayList texts = [] {
        QByteArray spaces;
        for (int i = 0; i < 6000; ++i) {
            spaces += (i ? "," : "") + object(changed(baseSpace, "id", "\"id\":\"s-" + QByteArray::number(i) + '"'));
        }
        QByteArrayList locations;
        for (int i = 0; i < 40; ++i) {
            locations += object(
                changed(baseLocation('[' + spaces + ']'), "id", "\"id\":\"loc-" + QByteArray::number(i) + '"'));
        }
        return locations;
    }();
    return texts;
}

// What decoding `locations` as one reply gives (the records' dumps, or "!" + the failure's text),
// read once with room for the parser's padding after the reply (as a body from the network
// has), once so again with no thread of Qt's pool free, and once without that room: the three
// must agree.
const QString notUtf8 = QStringLiteral("Falha ao decodificar a resposta como UTF-8: sequência de bytes inválida");

QString decodeBothWays(const QByteArrayList& locations) {
    const QByteArray text = '[' + locations.join(',') + ']';
    if (size_t(text.size()) < JsonReader::oneObjectAtATimeBytes) {
        return QStringLiteral("a reply too small to be read one location at a time");
    }
    QByteArray padded = text;
    padded.reserve(text.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    QByteArray unpadded(text.constData(), text.size());
    unpadded.squeeze();
    const auto decode = [](const QByteArray& body) {
        try {
            QStringList dumps;
            for (const LocationModel& location : LocationsReply::decode(body, "application/json; charset=utf-8")) {
                dumps += dump(location);
            }
            return dumps.join(QLatin1Char('\n'));
        } catch (const Failure& failure) {
            return QLatin1Char('!') + failure.text();
        }
    };
    const QString asItComes = decode(padded);
    const QString whole = decode(unpadded);
    // One location is built while the one before is read, on a thread of Qt's pool; with every
    // thread of the pool busy, each is built and then read on this thread.
    QString withoutHelper;
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        QSemaphore busy;
        QSemaphore done;
        for (int i = 0; i < threads; ++i) {
            pool->start([&] {
                busy.release();
                done.acquire();
            });
        }
        busy.acquire(threads);
        withoutHelper = decode(padded);
        done.release(threads);
        pool->waitForDone();
    }
    if (asItComes == whole && whole == withoutHelper) {
        return whole;
    }
    return QStringLiteral("padded: %1\nunpadded: %2\nwithout a helper: %3").arg(asItComes, whole, withoutHelper);
}

}  // namespace

class TstLocationsReply : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        tuneAllocator();  // as the program does
    }

    void locationMembers_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("raw");  // the member's new text; empty removes it
        QTest::addColumn<QString>("expected");

        QTest::newRow("well formed") << QByteArray("id") << QByteArray(R"("id":"loc-1")") << plain;
        QTest::newRow("extra members ignored")
            << QByteArray() << QByteArray(R"("extra":{"a":[1,null]},"active":false)") << plain;
        QTest::newRow("empty parkingSpaces") << QByteArray("parkingSpaces")
                                             << QByteArray(R"("parkingSpaces":[])")
                                             << QStringLiteral("loc-1|Centro|[]");
        QTest::newRow("unicode texts") << QByteArray("name") << QByteArray(R"("name":"São João \u00e9")")
                                       << QStringLiteral("loc-1|São João é|[s-1,2,Vaga 1,true,Electric]");
        QTest::newRow("id not a string") << QByteArray("id") << QByteArray(R"("id":7)")
                                         << typeFailure("id", "inteiro", "texto");
        QTest::newRow("name missing") << QByteArray("name") << QByteArray() << typeFailure("name", "membro ausente", "texto");
        QTest::newRow("address missing") << QByteArray("address") << QByteArray()
                                         << typeFailure("address", "membro ausente", "texto");
        QTest::newRow("address null") << QByteArray("address") << QByteArray(R"("address":null)")
                                      << typeFailure("address", "null", "texto");
        // The rates accept any JSON number; the grace time stays an integer.
        QTest::newRow("cancellationFeeRate 2.5") << QByteArray("cancellationFeeRate")
                                                 << QByteArray(R"("cancellationFeeRate":2.5)") << plain;
        QTest::newRow("hourlyParkingRate 10.0") << QByteArray("hourlyParkingRate")
                                                << QByteArray(R"("hourlyParkingRate":10.0)") << plain;
        QTest::newRow("reservationFeeRate 1e1") << QByteArray("reservationFeeRate")
                                                << QByteArray(R"("reservationFeeRate":1e1)") << plain;
        QTest::newRow("hourlyParkingRate beyond int64") << QByteArray("hourlyParkingRate")
                                                        << QByteArray(R"("hourlyParkingRate":18446744073709551615)") << plain;
        QTest::newRow("rate as text") << QByteArray("reservationFeeRate") << QByteArray(R"("reservationFeeRate":"2.5")")
                                      << typeFailure("reservationFeeRate", "texto", "número");
        QTest::newRow("rate null") << QByteArray("hourlyParkingRate") << QByteArray(R"("hourlyParkingRate":null)")
                                   << typeFailure("hourlyParkingRate", "null", "número");
        QTest::newRow("rate missing") << QByteArray("cancellationFeeRate") << QByteArray()
                                      << typeFailure("cancellationFeeRate", "membro ausente", "número");
        QTest::newRow("grace 2.5") << QByteArray("reservationGraceInMinutes")
                                   << QByteArray(R"("reservationGraceInMinutes":2.5)")
                                   << typeFailure("reservationGraceInMinutes", "número decimal", "inteiro");
        QTest::newRow("grace 15.0") << QByteArray("reservationGraceInMinutes")
                                    << QByteArray(R"("reservationGraceInMinutes":15.0)")
                                    << typeFailure("reservationGraceInMinutes", "número decimal", "inteiro");
        QTest::newRow("grace true") << QByteArray("reservationGraceInMinutes")
                                    << QByteArray(R"("reservationGraceInMinutes":true)")
                                    << typeFailure("reservationGraceInMinutes", "booleano", "inteiro");
        QTest::newRow("parkingSpaces null") << QByteArray("parkingSpaces") << QByteArray(R"("parkingSpaces":null)")
                                            << typeFailure("parkingSpaces", "null", "array");
        QTest::newRow("parkingSpaces missing") << QByteArray("parkingSpaces") << QByteArray()
                                               << typeFailure("parkingSpaces", "membro ausente", "array");
        QTest::newRow("parkingSpaces object") << QByteArray("parkingSpaces") << QByteArray(R"("parkingSpaces":{})")
                                              << typeFailure("parkingSpaces", "objeto", "array");
        QTest::newRow("parkingSpaces string") << QByteArray("parkingSpaces") << QByteArray(R"("parkingSpaces":"[]")")
                                              << typeFailure("parkingSpaces", "texto", "array");
        QTest::newRow("non-object element")
            << QByteArray("parkingSpaces") << QByteArray(R"("parkingSpaces":[)" + object(baseSpace) + ",[]]")
            << typeFailure("parkingSpaces[1]", "array", "objeto");
        // The first failing member in reading order is the one reported, wherever it stands in
        // the text; of a repeated key the first occurrence counts.
        QTest::newRow("first failure in reading order")
            << QByteArray("id") << QByteArray(R"("parkingSpaces":null,"address":1,"id":"loc-1")")
            << typeFailure("address", "inteiro", "texto");
        QTest::newRow("duplicate key: first wins") << QByteArray("id") << QByteArray(R"("id":"loc-1","id":5)") << plain;
    }

    void locationMembers() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        const Members members = changed(baseLocation('[' + object(baseSpace) + ']'), key, raw);
        QCOMPARE(decodeLocation(object(members)), expected);
    }

    void spaceMembers_data() {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("expected");  // the space's dump, or "!" + the location's failure

        QTest::newRow("well formed") << QByteArray("id") << QByteArray(R"("id":"s-1")")
                                     << QStringLiteral("s-1,2,Vaga 1,true,Electric");
        QTest::newRow("extra members ignored") << QByteArray() << QByteArray(R"("color":"red","level":{"n":1})")
                                               << QStringLiteral("s-1,2,Vaga 1,true,Electric");
        QTest::newRow("negative floor") << QByteArray("floor") << QByteArray(R"("floor":-1)")
                                        << QStringLiteral("s-1,-1,Vaga 1,true,Electric");
        QTest::newRow("floor -0") << QByteArray("floor") << QByteArray(R"("floor":-0)")
                                  << QStringLiteral("s-1,0,Vaga 1,true,Electric");
        QTest::newRow("floor int64 max") << QByteArray("floor") << QByteArray(R"("floor":9223372036854775807)")
                                         << QStringLiteral("s-1,9223372036854775807,Vaga 1,true,Electric");
        QTest::newRow("floor int64 min") << QByteArray("floor") << QByteArray(R"("floor":-9223372036854775808)")
                                         << QStringLiteral("s-1,-9223372036854775808,Vaga 1,true,Electric");
        QTest::newRow("kind Other kept") << QByteArray("type") << QByteArray(R"("type":"Other")")
                                          << QStringLiteral("s-1,2,Vaga 1,true,Other");
        QTest::newRow("kind in lower case kept") << QByteArray("type") << QByteArray(R"("type":"electric")")
                                                 << QStringLiteral("s-1,2,Vaga 1,true,electric");
        QTest::newRow("empty kind kept") << QByteArray("type") << QByteArray(R"("type":"")")
                                         << QStringLiteral("s-1,2,Vaga 1,true,");
        QTest::newRow("free") << QByteArray("isOccupied") << QByteArray(R"("isOccupied":false)")
                              << QStringLiteral("s-1,2,Vaga 1,false,Electric");
        QTest::newRow("floor 2.0") << QByteArray("floor") << QByteArray(R"("floor":2.0)")
                                   << typeFailure("floor", "número decimal", "inteiro");
        QTest::newRow("floor 3e0") << QByteArray("floor") << QByteArray(R"("floor":3e0)")
                                   << typeFailure("floor", "número decimal", "inteiro");
        QTest::newRow("floor beyond int64") << QByteArray("floor") << QByteArray(R"("floor":9223372036854775808)")
                                            << typeFailure("floor", "inteiro fora do intervalo de 64 bits", "inteiro");
        QTest::newRow("floor as text") << QByteArray("floor") << QByteArray(R"("floor":"2")")
                                       << typeFailure("floor", "texto", "inteiro");
        QTest::newRow("isOccupied 1") << QByteArray("isOccupied") << QByteArray(R"("isOccupied":1)")
                                      << typeFailure("isOccupied", "inteiro", "booleano");
        QTest::newRow("isOccupied \"true\"") << QByteArray("isOccupied") << QByteArray(R"("isOccupied":"true")")
                                             << typeFailure("isOccupied", "texto", "booleano");
        QTest::newRow("isOccupied null") << QByteArray("isOccupied") << QByteArray(R"("isOccupied":null)")
                                         << typeFailure("isOccupied", "null", "booleano");
        QTest::newRow("type missing") << QByteArray("type") << QByteArray()
                                      << typeFailure("type", "membro ausente", "texto");
        QTest::newRow("id null") << QByteArray("id") << QByteArray(R"("id":null)") << typeFailure("id", "null", "texto");
        QTest::newRow("name is a number") << QByteArray("name") << QByteArray(R"("name":12)")
                                          << typeFailure("name", "inteiro", "texto");
        QTest::newRow("first failure in reading order")
            << QByteArray("floor") << QByteArray(R"("type":null,"floor":2.5)")
            << typeFailure("floor", "número decimal", "inteiro");
    }

    // Each case sits in the second of three spaces: a bad space fails its whole location.
    void spaceMembers() {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, raw);
        QFETCH(QString, expected);
        const Members members = changed(baseSpace, key, raw);
        const QByteArray first = object(changed(baseSpace, "id", R"("id":"s-0")"));
        const QByteArray last = object(changed(baseSpace, "id", R"("id":"s-2")"));
        const QString result = decodeLocation(
            object(baseLocation('[' + first + ',' + object(members) + ',' + last + ']')));
        const QString expectedLocation =
            expected.startsWith(QLatin1Char('!'))
                ? expected
                : QStringLiteral("loc-1|Centro|[s-0,2,Vaga 1,true,Electric;%1;s-2,2,Vaga 1,true,Electric]").arg(expected);
        QCOMPARE(result, expectedLocation);
    }

    void oneBadSpaceFailsTheWholeList() {
        const QByteArray good = object(baseLocation('[' + object(baseSpace) + ']'));
        const QByteArray bad = object(baseLocation(
            '[' + object(baseSpace) + ',' + object(changed(baseSpace, "isOccupied", R"("isOccupied":1)")) + ']'));
        const QByteArray utf8 = "application/json; charset=utf-8";

        const QList<LocationModel> fine = LocationsReply::decode('[' + good + ',' + good + ']', utf8);
        QCOMPARE(fine.size(), 2);
        QCOMPARE(dump(fine[1]), plain);
        try {
            LocationsReply::decode('[' + good + ',' + good + ',' + bad + ']', utf8);
            QFAIL("a list with a bad space was decoded");
        } catch (const Failure& failure) {
            QCOMPARE(QLatin1Char('!') + failure.text(), typeFailure("isOccupied", "inteiro", "booleano"));
        }
    }

    // A location's spaces keep their texts in blocks they share: each text must still read
    // exactly as the reply wrote it, end with a null as every text does, outlive the others of
    // its block, and change on its own.
    // The reader keeps a large reply's buffers, takes them anew for a larger one and gets their
    // memory back after giving it away: every reply reads whole, whatever came before it.
    void largeRepliesOneAfterAnother() {
        const auto reply = [](int count) {
            QByteArray spaces;
            for (int i = 0; i < count; ++i) {
                spaces += QByteArray(i ? "," : "") + "{\"id\":\"s-" + QByteArray::number(i) +
                          "-0123456789abcdef\",\"floor\":" + QByteArray::number(i % 5) + ",\"name\":\"Vaga " +
                          QByteArray::number(count - i) + "\",\"isOccupied\":true,\"type\":\"Outro\"}";
            }
            return '[' + object(baseLocation('[' + spaces + ']')) + ']';
        };
        // About 0.3, 3, 3 again, 12 and 0.3 MB; the memory given back before the third and the last.
        for (const int count : {3000, 30000, -30000, 120000, -3000}) {
            if (count < 0) {
                LocationsReply::reader().giveBackLargeBuffers();
            }
            const int spaces = std::abs(count);
            const QList<LocationModel> locations = LocationsReply::decode(reply(spaces), "application/json");
            QCOMPARE(locations.size(), 1);
            const QList<ParkingSpaceModel>& decoded = locations.first().parkingSpaces();
            QCOMPARE(decoded.size(), spaces);
            for (const qsizetype i : {qsizetype(0), qsizetype(spaces / 2), qsizetype(spaces - 1)}) {
                QCOMPARE(decoded.at(i).id(), QStringLiteral("s-%1-0123456789abcdef").arg(i));
                QCOMPARE(decoded.at(i).name(), QStringLiteral("Vaga %1").arg(spaces - i));
                QCOMPARE(decoded.at(i).floor(), i % 5);
                QCOMPARE(decoded.at(i).type(), QStringLiteral("Outro"));
            }
        }
    }

    // A large reply of many locations is read one location at a time when the reply has room
    // for the parser's padding (as a body from the network has), and whole otherwise: both
    // readings give the same records, and the same failure, the first fault of the document.
    void aLargeReplyReadsTheSameOneLocationAtATime_data() {
        QTest::addColumn<int>("at");            // the location changed
        QTest::addColumn<QByteArray>("from");   // what is replaced in its text ("*": all of it)...
        QTest::addColumn<QByteArray>("to");     // ...and by what
        QTest::addColumn<QString>("expected");  // empty: read well
        const auto parserFailure = [](simdjson::error_code error) {
            return QLatin1Char('!') + QString::fromUtf8(simdjson::error_message(error));
        };
        // The location's own member (its spaces are deeper): inside the array, a location is at
        // depth 2, and the parser refuses depth 1024.
        const QByteArray centro("\"name\":\"Centro\"");
        const QByteArray deep1021 = QByteArray(1021, '[') + '1' + QByteArray(1021, ']');
        const QByteArray deep1022 = QByteArray(1022, '[') + '1' + QByteArray(1022, ']');
        QTest::newRow("well formed") << 0 << QByteArray() << QByteArray() << QString();
        QTest::newRow("type fault in a later location")
            << 30 << QByteArray("\"isOccupied\":true") << QByteArray("\"isOccupied\":1")
            << typeFailure("isOccupied", "inteiro", "booleano");
        QTest::newRow("type fault in the last location")
            << 39 << QByteArray("\"isOccupied\":true") << QByteArray("\"isOccupied\":1")
            << typeFailure("isOccupied", "inteiro", "booleano");
        QTest::newRow("not an object") << 20 << QByteArray("*") << QByteArray("null")
                                       << typeFailure("resposta[20]", "null", "objeto");
        QTest::newRow("syntax fault") << 30 << QByteArray("\"floor\":") << QByteArray("\"floor\"")
                                      << parserFailure(simdjson::TAPE_ERROR);
        QTest::newRow("two locations without a comma") << 30 << QByteArray("*") << QByteArray("{},{}{}")
                                                       << parserFailure(simdjson::TAPE_ERROR);
        QTest::newRow("a bracket too many") << 30 << QByteArray("*") << QByteArray("{}]")
                                            << parserFailure(simdjson::TAPE_ERROR);
        QTest::newRow("nested past the parser's limit") << 10 << centro << "\"deep\":" + deep1022 + ',' + centro
                                                        << parserFailure(simdjson::DEPTH_ERROR);
        QTest::newRow("nested up to the parser's limit")
            << 10 << centro << "\"deep\":" + deep1021 + ',' + centro << QString();
        QTest::newRow("not UTF-8") << 30 << QByteArray("Centro") << QByteArray("Centr\xFF") << QLatin1Char('!') + notUtf8;
        QTest::newRow("not UTF-8 beside a type fault")
            << 30 << QByteArray("\"isOccupied\":true") << QByteArray("\"isOccupied\":1,\"n\":\"\xC3\x28\"") << QLatin1Char('!') + notUtf8;
        QTest::newRow("not UTF-8 beside a syntax fault")
            << 30 << QByteArray("\"floor\":") << QByteArray("\"n\":\"\xFF\",\"floor\"") << QLatin1Char('!') + notUtf8;
    }

    void aLargeReplyReadsTheSameOneLocationAtATime() {
        QFETCH(int, at);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, expected);
        QByteArrayList locations = fortyLocations();
        if (!from.isEmpty()) {
            QByteArray& location = locations[at];
            location = from == "*" ? to : location.replace(from, to);
        }
        const QString outcome = decodeBothWays(locations);
        if (expected.isEmpty()) {
            const QStringList read = outcome.split(QLatin1Char('\n'));
            QCOMPARE(read.size(), 40);
            QCOMPARE(read.last().left(21), QStringLiteral("loc-39|Centro|[s-0,2,"));
        } else {
            QCOMPARE(outcome, expected);
        }
    }

    // The first fault of the document, whatever the locations before it hold.
    void aLargeReplysFirstFaultIsItsParsersWhereItHasOne() {
        QByteArrayList locations = fortyLocations();
        locations[5].replace("\"isOccupied\":true", "\"isOccupied\":1");
        QCOMPARE(decodeBothWays(locations), typeFailure("isOccupied", "inteiro", "booleano"));
        locations[30].replace("\"floor\":", "\"floor\"");
        QCOMPARE(decodeBothWays(locations), QLatin1Char('!') + QString::fromUtf8(simdjson::error_message(simdjson::TAPE_ERROR)));
    }

    // The records of a large reply of many locations are carved from room made at the heap's
    // top; once they are freed, the heap gives that memory back as it always does.
    void theHeapGivesBackTheRoomOfALargeReply() {
#if defined(__GLIBC__)
        QByteArray spaces;
        for (int i = 0; i < 100; ++i) {
            spaces += (i ? "," : "") + object(changed(baseSpace, "id", "\"id\":\"s-" + QByteArray::number(i) + '"'));
        }
        const QByteArray location = object(baseLocation('[' + spaces + ']'));
        QByteArray reply = '[' + location;
        for (int i = 1; i < 2400; ++i) {
            reply += ',' + location;
        }
        reply += ']';
        reply.reserve(reply.size() + qsizetype(simdjson::SIMDJSON_PADDING));
        QVERIFY(size_t(reply.size()) >= JsonReader::oneObjectAtATimeBytes);

        {
            const QList<LocationModel> locations = LocationsReply::decode(reply, "application/json");
            QCOMPARE(locations.size(), 2400);
            QCOMPARE(dump(locations.last().parkingSpaces().last()), QStringLiteral("s-99,2,Vaga 1,true,Electric"));
        }
        // The free memory at the heap's top, which it gives back past 128 KiB.
        QVERIFY2(mallinfo2().keepcost < 1024 * 1024, qPrintable(QStringLiteral("%1 kB kept").arg(mallinfo2().keepcost / 1024)));
#else
        QSKIP("the heap's room is made with glibc only");
#endif
    }

    void theSpacesTextsReadAsTheReplyWritesThem() {
        // Non-ASCII in the first eight bytes and after them; a kind of another meaning as long as
        // a meaningful one ("Combustão", ten bytes as "Combustion").
        const QStringList names{QStringLiteral("Vaga 1"), QString(), QStringLiteral("Vaga térrea 2"),
                                QStringLiteral("Vaga 2 do térreo"), QStringLiteral("\"Coberta\" \\ 3"),
                                QStringLiteral("Moto \U0001F697"), QStringLiteral("é"), QString(300, QLatin1Char('x'))};
        const QStringList types{QStringLiteral("Electric"), QStringLiteral("Outro"), QStringLiteral("pcd"),
                                QStringLiteral("Combustão"), QStringLiteral("Pcd"), QStringLiteral("Elétrico"),
                                QString(), QStringLiteral("Combustion")};
        // A small location, and one whose texts take a large block (over 4 MiB).
        for (const int copies : {1, 9000}) {
            QByteArray spaces;
            QStringList expected;
            for (int copy = 0; copy < copies; ++copy) {
                for (qsizetype i = 0; i < names.size(); ++i) {
                    const QString id = QStringLiteral("s-%1-%2-0123456789abcdef0123456789").arg(copy).arg(i);
                    // The texts written with escapes where JSON has them.
                    QByteArray name = names[i].toUtf8();
                    name.replace("\\", "\\\\").replace("\"", "\\\"");
                    if (i == 6) {
                        name = "\\u00e9";
                    }
                    spaces += (spaces.isEmpty() ? "" : ",") + QByteArray(R"({"id":")") + id.toUtf8() +
                              R"(","floor":1,"name":")" + name + R"(","isOccupied":false,"type":")" +
                              types[i].toUtf8() + "\"}";
                    expected << id << names[i] << types[i];
                }
            }
            QList<LocationModel> locations =
                LocationsReply::decode('[' + object(baseLocation('[' + spaces + ']')) + ']', "application/json; charset=utf-8");
            QList<ParkingSpaceModel> decoded = std::move(locations.first().parkingSpaces());
            locations.clear();
            QCOMPARE(decoded.size(), expected.size() / 3);
            for (qsizetype i = 0; i < decoded.size(); ++i) {
                const ParkingSpaceModel& space = decoded.at(i);
                for (const auto& [text, wanted] : {std::pair{space.id(), expected.at(3 * i)},
                                                    std::pair{space.name(), expected.at(3 * i + 1)},
                                                    std::pair{space.type(), expected.at(3 * i + 2)}}) {
                    QCOMPARE(text, wanted);
                    QVERIFY(!text.isNull());
                    QCOMPARE(text.utf16()[text.size()], u'\0');
                }
            }
            // One space kept alone: its texts stay, and changing one leaves its neighbours be.
            const qsizetype last = decoded.size() - 1;
            ParkingSpaceModel kept = decoded.at(last);
            const ParkingSpaceModel neighbour = decoded.at(last - 1);
            const ParkingSpaceModel detached = kept.detached();
            decoded.clear();
            QString changed = kept.name();
            changed.append(QStringLiteral(" alterada"));
            changed[0] = QLatin1Char('Z');
            QCOMPARE(kept.name(), names.last());
            QCOMPARE(neighbour.type(), types.at(types.size() - 2));
            QCOMPARE(neighbour.name(), names.at(names.size() - 2));
            QCOMPARE(detached.id(), kept.id());
            QCOMPARE(detached.type(), QStringLiteral("Combustion"));
            QCOMPARE(detached.sortKey(), kept.sortKey());
        }
    }

    // A large reply of many locations is read in two halves at once: the records come in the
    // reply's order, and a failure is the first in that order, whichever half finds it first.
    // 40 locations of 800 spaces (about 2 MB): the second half from the 20th.
    void manyLocationsReadInHalvesAsInOrder_data() {
        QTest::addColumn<QList<int>>("nulls");          // locations that are null
        QTest::addColumn<QList<QPoint>>("typeFaults");  // (location, space) with "isOccupied":1
        QTest::addColumn<QString>("expected");          // a failure, or empty for all the records
        const QString nullLocation = typeFailure("resposta[%1]", "null", "objeto");
        const QString typeFault = typeFailure("isOccupied", "inteiro", "booleano");
        QTest::newRow("well formed") << QList<int>() << QList<QPoint>() << QString();
        QTest::newRow("a fault in each half") << QList<int>{3, 30} << QList<QPoint>() << nullLocation.arg(3);
        QTest::newRow("a fault in the second half") << QList<int>{20} << QList<QPoint>() << nullLocation.arg(20);
        QTest::newRow("the first half's type fault") << QList<int>{39} << QList<QPoint>{{19, 799}} << typeFault;
        QTest::newRow("the second half's type fault") << QList<int>() << QList<QPoint>{{25, 0}} << typeFault;
    }

    void manyLocationsReadInHalvesAsInOrder() {
        QFETCH(QList<int>, nulls);
        QFETCH(QList<QPoint>, typeFaults);
        QFETCH(QString, expected);
        constexpr int locations = 40;
        constexpr int spacesEach = 800;
        QByteArrayList texts;
        for (int l = 0; l < locations; ++l) {
            QByteArrayList spaces;
            for (int s = 0; s < spacesEach; ++s) {
                Members space = changed(baseSpace, "id", "\"id\":\"s-" + QByteArray::number(l * spacesEach + s) + '"');
                if (typeFaults.contains(QPoint(l, s))) {
                    space = changed(space, "isOccupied", R"("isOccupied":1)");
                }
                spaces += object(space);
            }
            texts += nulls.contains(l) ? QByteArray("null") : object(baseLocation('[' + spaces.join(',') + ']'));
        }
        try {
            const QList<LocationModel> decoded =
                LocationsReply::decode('[' + texts.join(',') + ']', "application/json; charset=utf-8");
            QCOMPARE(QString(), expected);
            QCOMPARE(decoded.size(), locations);
            int next = 0;
            for (const LocationModel& location : decoded) {
                QCOMPARE(location.parkingSpaces().size(), spacesEach);
                for (const ParkingSpaceModel& space : location.parkingSpaces()) {
                    QCOMPARE(space.id(), QStringLiteral("s-%1").arg(next++));
                }
            }
        } catch (const Failure& failure) {
            QCOMPARE(QLatin1Char('!') + failure.text(), expected);
        }
    }

    // Bytes that are not UTF-8 are told before anything else that is wrong with the reply,
    // whatever the parser would say of it.
    void bytesThatAreNotUtf8AreToldFirst_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("in a text") << QByteArray("[\"\xFF\"]");
        QTest::newRow("in a text left open") << QByteArray("[\"\xFF");
        QTest::newRow("before a syntax fault") << QByteArray("[\"\xC3\x28\" 1]");
        QTest::newRow("in a reply that is no array") << QByteArray("{\"\xFF\":1}");
        QTest::newRow("a surrogate in a location without members") << QByteArray("[{\"n\":\"\xED\xA0\x80\"}]");
    }

    void bytesThatAreNotUtf8AreToldFirst() {
        QFETCH(QByteArray, body);
        try {
            LocationsReply::decode(body, "application/json; charset=utf-8");
            QFAIL("decoded");
        } catch (const Failure& failure) {
            QCOMPARE(failure.text(), notUtf8);
        }
    }

    void theReplyMustBeAnArrayOfObjects_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty array") << QByteArray("[]") << QString();
        QTest::newRow("object") << QByteArray("{}") << typeFailure("resposta", "objeto", "array");
        QTest::newRow("null") << QByteArray("null") << typeFailure("resposta", "null", "array");
        QTest::newRow("element not an object") << QByteArray("[null]") << typeFailure("resposta[0]", "null", "objeto");
    }

    void theReplyMustBeAnArrayOfObjects() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        try {
            const QList<LocationModel> locations =
                LocationsReply::decode(body, "application/json; charset=utf-8");
            QVERIFY(expected.isNull());
            QVERIFY(locations.isEmpty());
        } catch (const Failure& failure) {
            QCOMPARE(QLatin1Char('!') + failure.text(), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TstLocationsReply)
#include "tst_locations_reply.moc"
