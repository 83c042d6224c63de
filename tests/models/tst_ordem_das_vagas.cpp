/*
 * Checks the order of parking spaces at two levels: the comparator on hand-picked pairs of names,
 * then the sort built on it. The expected rule is that the first number in a name decides, names
 * with a number precede names without one, and ties fall to the raw text. The pair table feeds one
 * test slot; the others build lists, sort them in place and compare ids, names and the reported
 * earlier positions. The large-list test leans on the comparator being transitive, which it first
 * checks on a small pool.
 */
#include "models/OrdemDasVagas.h"

#include <QTest>

#include <algorithm>
#include <random>
#include <span>

// The grid's order, on its own: the rule for two names, and the sort of a mixed list.
class TestOrdemDasVagas : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with the slot of the same name without `_data` and runs that slot once
    // per row. `expected` is a sign, not a distance.
    void compareParkingSpaces_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        auto row = [](const char* tag, const QString& a, const QString& b, int expected) {
            QTest::newRow(tag) << a << b << expected;
        };
        row("1 before 2", QStringLiteral("Vaga 1"), QStringLiteral("Vaga 2"), -1);
        row("2 before 10", QStringLiteral("Vaga 2"), QStringLiteral("Vaga 10"), -1);
        row("10 after 1", QStringLiteral("Vaga 10"), QStringLiteral("Vaga 1"), 1);
        // Plain text order would put A2 first; the number is compared before the letters around
        // it.
        row("number before letters", QStringLiteral("B1"), QStringLiteral("A2"), -1);
        // Both numbers are 1, so the text decides: '0' sorts before '1', which puts A01 first.
        row("equal numbers, then the names", QStringLiteral("A01"), QStringLiteral("A1"), -1);
        row("leading zeros: same number", QStringLiteral("Vaga 007"), QStringLiteral("Vaga 7"), -1);
        row("zero and zeros", QStringLiteral("Vaga 0"), QStringLiteral("Vaga 00"), -1);
        // 2 < 10 settles it, although the later numbers, 9 and 1, point the other way.
        row("only the first number counts", QStringLiteral("A2 9"), QStringLiteral("A10 1"), -1);
        row("no digits: names", QStringLiteral("Aberta"), QStringLiteral("Coberta"), -1);
        row("A before B", QStringLiteral("A"), QStringLiteral("B"), -1);
        row("same name", QStringLiteral("Vaga 1"), QStringLiteral("Vaga 1"), 0);
        row("prefix first", QStringLiteral("Vaga 1"), QStringLiteral("Vaga 1A"), -1);
        // Twenty nines against a 21-digit number: neither fits in 64 bits, and the longer run of
        // digits is the larger value.
        row("20 digits before 21", QStringLiteral("Vaga 99999999999999999999"),
            QStringLiteral("Vaga 100000000000000000000"), -1);
        // The first value is 2^64, which would wrap to 0 in an unsigned 64-bit integer and wrongly
        // come first.
        row("beyond 64 bits, same length", QStringLiteral("Vaga 18446744073709551616"),
            QStringLiteral("Vaga 18446744073709551615"), 1);
        row("9 digits before 10", QStringLiteral("Vaga 999999999"), QStringLiteral("Vaga 1000000000"), -1);
        row("10 digits by value", QStringLiteral("Vaga 1000000001"), QStringLiteral("Vaga 1000000000"), 1);
        row("10 digits with a leading zero", QStringLiteral("Vaga 0999999999"), QStringLiteral("Vaga 999999999"), -1);
        // Length may count only after leading zeros are dropped: the long run is worth 12, which
        // is below 13.
        row("long run with leading zeros", QStringLiteral("X 000000000000000000000000000012"),
            QStringLiteral("X 13"), -1);
        row("mixed: with a number first", QStringLiteral("Z1"), QStringLiteral("Aberta"), -1);
        row("mixed: without a number last", QStringLiteral("B"), QStringLiteral("C1"), 1);
        // The car emoji is stored as a surrogate pair starting with 0xD83D, below 0xFFFD, so it
        // comes first even though its code point is higher.
        row("UTF-16 code units", QStringLiteral("A1 \U0001F697"), QStringLiteral("A1 \uFFFD"), -1);
        row("accent after z", QStringLiteral("Vaga 1 é"), QStringLiteral("Vaga 1 z"), 1);
    }

    void compareParkingSpaces() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        // The ids differ while all else but the name is equal, so the "same name" row also shows
        // that the id does not break ties.
        const ParkingSpaceModel x(QStringLiteral("x"), 0, a, false, QStringLiteral("Pcd"));
        const ParkingSpaceModel y(QStringLiteral("y"), 0, b, false, QStringLiteral("Pcd"));
        // The comparator promises a sign and not exactly -1 or 1, so results are reduced before
        // comparing.
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sign(OrdemDasVagas::compareParkingSpaces(x, y)), expected);
        // Swapping the arguments must flip the sign; a row expecting 0 stays 0.
        QCOMPARE(sign(OrdemDasVagas::compareParkingSpaces(y, x)), -expected);
    }

    // Spaces of one name stay in the order of the reply, and the sort tells where each came from.
    void equalNamesKeepTheirOrder() {
        QList<ParkingSpaceModel> vagas;
        for (const char* id : {"c", "x", "a", "y", "b"}) {
            // c, a and b become "Vaga 7", x and y "Vaga 3". The ids are out of alphabetical order
            // within the first group, so a sort that fell back on ids would give a, b, c.
            const QString name = QLatin1Char(id[0]) < QLatin1Char('x') ? QStringLiteral("Vaga 7") : QStringLiteral("Vaga 3");
            vagas.append(ParkingSpaceModel(QString::fromLatin1(id), 0, name, false, QStringLiteral("Pcd")));
        }
        std::vector<int> antes;
        OrdemDasVagas::ordenar(vagas, &antes);
        QStringList ids;
        for (const ParkingSpaceModel& vaga : vagas) {
            ids.append(vaga.id());
        }
        QCOMPARE(ids, QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("c"), QStringLiteral("a"),
                                   QStringLiteral("b")}));
        // Entry i is the index the record now at i had before the sort: x, now first, was at 1,
        // and c, now third, was at 0.
        QCOMPARE(antes, std::vector<int>({1, 3, 0, 2, 4}));
    }

    void orderIsAStrictWeakOrderingAndTheSortFollowsIt() {
        // The repeated "Vaga 2" gives two separate records that compare equal; the empty name
        // counts as one without a number.
        const QStringList pool{
            QStringLiteral("C1"), QStringLiteral("A3"), QStringLiteral("B"), QStringLiteral("A"),
            QStringLiteral("Vaga 10"), QStringLiteral("Vaga 010"), QStringLiteral("Vaga 2"), QStringLiteral("Vaga 2"),
            QStringLiteral("Coberta"), QStringLiteral("Aberta"), QStringLiteral("X 99999999999999999999"),
            QStringLiteral("X 100000000000000000000"), QStringLiteral("0"), QStringLiteral(""), QStringLiteral("é 1"),
            QStringLiteral("Moto")};
        QList<ParkingSpaceModel> small;
        for (const QString& name : pool) {
            small.append(ParkingSpaceModel(name, 0, name, false, QStringLiteral("Pcd")));
        }
        auto cmp = [](const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
            return OrdemDasVagas::compareParkingSpaces(a, b);
        };
        for (const ParkingSpaceModel& a : small) {
            QCOMPARE(cmp(a, a), 0);
            for (const ParkingSpaceModel& b : small) {
                QCOMPARE(cmp(a, b) < 0, cmp(b, a) > 0);
                for (const ParkingSpaceModel& c : small) {
                    if (cmp(a, b) < 0 && cmp(b, c) < 0) {
                        QVERIFY2(cmp(a, c) < 0, qPrintable(a.name() + QStringLiteral(" < ") + b.name() + QStringLiteral(" < ") + c.name()));
                    }
                    // Equivalence must be transitive too, or the sort could not treat ties as
                    // groups.
                    if (cmp(a, b) == 0 && cmp(b, c) == 0) {
                        QCOMPARE(cmp(a, c), 0);
                    }
                }
            }
        }

        // A shuffled mixed list of a few thousand names comes out in the comparator's order.
        std::mt19937 random(20240611);
        QList<ParkingSpaceModel> many;
        for (int i = 0; i < 3000; ++i) {
            const int n = int(random() % 400);
            QString name;
            switch (random() % 5) {
            case 0: name = QStringLiteral("Vaga %1").arg(n); break;
            // Padding creates ties on the number: 7 gives "Vaga 0007" here and "Vaga 7" in the
            // case above.
            case 1: name = QStringLiteral("Vaga %1").arg(n, 4, 10, QLatin1Char('0')); break;
            case 2: name = QStringLiteral("Setor %1 - %2").arg(QChar(u'A' + n % 26)).arg(n); break;
            case 3: name = QStringLiteral("Coberta %1").arg(QChar(u'a' + n % 26)); break;
            // The appended zeros push any n above 0 past 64 bits, while n = 0 gives a long
            // spelling of zero.
            default: name = QStringLiteral("%1").arg(n) + QStringLiteral("0000000000000000000000"); break;
            }
            many.append(ParkingSpaceModel(QString::number(i), 0, name, false, QStringLiteral("Pcd")));
        }
        std::shuffle(many.begin(), many.end(), random);
        // `many` stays in shuffled order, since later checks need it as the input and as the list
        // the earlier positions point into.
        QList<ParkingSpaceModel> sorted = many;
        OrdemDasVagas::ordenar(sorted);
        QCOMPARE(sorted.size(), many.size());
        for (qsizetype i = 1; i < sorted.size(); ++i) {
            // Neighbours may be equal, hence <=. Checking neighbours is enough because the order
            // is transitive.
            QVERIFY2(cmp(sorted.at(i - 1), sorted.at(i)) <= 0,
                     qPrintable(sorted.at(i - 1).name() + QStringLiteral(" / ") + sorted.at(i).name()));
        }
        QStringList before;
        for (const ParkingSpaceModel& v : many) {
            before.append(v.id());
        }
        QStringList after;
        for (const ParkingSpaceModel& v : sorted) {
            after.append(v.id());
        }
        // With both id lists sorted, a lost or doubled record shows up as a difference, whatever
        // its position.
        before.sort();
        after.sort();
        QCOMPARE(after, before);  // every record once

        // Through memory of the caller's (room for all of it, and too little), the same order.
        for (const qsizetype room : {qsizetype(OrdemDasVagas::rascunhoPara(many.size())),
                                     qsizetype(OrdemDasVagas::rascunhoPara(many.size()) - 8)}) {
            // Whole 64-bit words keep the buffer aligned, so the size is rounded up (20 bytes
            // would take 3 words) and the span is then cut back to exactly `room`. The non-zero
            // fill keeps the sort from passing by relying on cleared memory.
            std::vector<quint64> memory(size_t(room + 7) / 8, 0xA5A5A5A5A5A5A5A5u);
            QList<ParkingSpaceModel> again = many;
            std::vector<int> antes;
            OrdemDasVagas::ordenar(again, &antes, std::as_writable_bytes(std::span(memory)).first(size_t(room)));
            QCOMPARE(again.size(), sorted.size());
            for (qsizetype i = 0; i < again.size(); ++i) {
                // Comparing ids also pins the order among equal names, so both buffer sizes must
                // settle ties as the call without a buffer did.
                QCOMPARE(again.at(i).id(), sorted.at(i).id());
                QCOMPARE(again.at(i).name(), many.at(antes[size_t(i)]).name());
            }
        }
    }
};

// Runs the slots with a core application and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestOrdemDasVagas)
#include "tst_ordem_das_vagas.moc"
