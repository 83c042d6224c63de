#include "models/ParkingSpaceKind.h"

#include <QTest>

class TstParkingSpaceKind : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void table_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<quint32>("argb");
        QTest::addColumn<QString>("label");  // null: no legend entry
        QTest::addColumn<int>("code");

        QTest::newRow("Electric") << QStringLiteral("Electric") << 0xFF2196F3u << QStringLiteral("Elétrico") << 0;
        QTest::newRow("Combustion") << QStringLiteral("Combustion") << 0xFF4CAF50u << QStringLiteral("Combustão") << 1;
        QTest::newRow("Pcd") << QStringLiteral("Pcd") << 0xFFFFEB3Bu << QStringLiteral("Outros") << 2;
        QTest::newRow("Other") << QStringLiteral("Other") << 0xFF9E9E9Eu << QString() << 2;
        QTest::newRow("empty") << QString() << 0xFF9E9E9Eu << QString() << 2;
        QTest::newRow("lower case") << QStringLiteral("electric") << 0xFF9E9E9Eu << QString() << 2;
        QTest::newRow("upper case") << QStringLiteral("PCD") << 0xFF9E9E9Eu << QString() << 2;
        QTest::newRow("trailing space") << QStringLiteral("Combustion ") << 0xFF9E9E9Eu << QString() << 2;
    }

    void table() {
        QFETCH(QString, type);
        QFETCH(quint32, argb);
        QFETCH(QString, label);
        QFETCH(int, code);
        QCOMPARE(ParkingSpaceKind::argb(type), argb);
        QCOMPARE(ParkingSpaceKind::legendLabel(type), label);
        QCOMPARE(ParkingSpaceKind::legendLabel(type).isNull(), label.isNull());
        QCOMPARE(ParkingSpaceKind::saveCode(type), code);
    }

    void legendAndChoicesAreTheThreeKinds() {
        const QList<ParkingSpaceKind::LegendEntry> legend = ParkingSpaceKind::legend();
        QCOMPARE(legend.size(), 3);
        const QStringList kinds = ParkingSpaceKind::choosableKinds();
        QCOMPARE(kinds, QStringList({QStringLiteral("Electric"), QStringLiteral("Combustion"), QStringLiteral("Pcd")}));
        for (qsizetype i = 0; i < legend.size(); ++i) {
            QCOMPARE(legend[i].argb, ParkingSpaceKind::argb(kinds[i]));
            QCOMPARE(legend[i].label, ParkingSpaceKind::legendLabel(kinds[i]));
        }
    }
};

QTEST_GUILESS_MAIN(TstParkingSpaceKind)
#include "tst_parking_space_kind.moc"
