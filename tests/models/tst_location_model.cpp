#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"

#include "RecordDump.h"

#include <QTest>

#include <algorithm>

// The records themselves; their reading from the locations reply is tested in
// tests/net/tst_locations_reply.cpp.
class TstLocationModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The reservation screen sorts a location's spaces in place and swaps in edited copies.
    void spacesCanBeSortedAndReplacedInPlace() {
        LocationModel location(QStringLiteral("l"), QStringLiteral("L"),
                               {ParkingSpaceModel(QStringLiteral("b"), 1, QStringLiteral("B"), false, QStringLiteral("Pcd")),
                                ParkingSpaceModel(QStringLiteral("a"), 0, QStringLiteral("A"), true, QStringLiteral("Electric"))});
        QList<ParkingSpaceModel>& spaces = location.parkingSpaces();
        std::sort(spaces.begin(), spaces.end(),
                  [](const ParkingSpaceModel& x, const ParkingSpaceModel& y) { return x.name() < y.name(); });
        spaces[1] = ParkingSpaceModel(QStringLiteral("b"), -3, QStringLiteral("B"), true, QStringLiteral("Other"));
        QCOMPARE(dump(location), QStringLiteral("l|L|[a,0,A,true,Electric;b,-3,B,true,Other]"));
    }
};

QTEST_GUILESS_MAIN(TstLocationModel)
#include "tst_location_model.moc"
