#pragma once

#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"

#include <QStringList>

// Records as one line of text, for comparing them whole: a space as
// "id,floor,name,isOccupied,type", a location as "id|name|[space;space...]".
inline QString dump(const ParkingSpaceModel& space) {
    return QStringLiteral("%1,%2,%3,%4,%5")
        .arg(space.id())
        .arg(space.floor())
        .arg(space.name(), space.isOccupied() ? QStringLiteral("true") : QStringLiteral("false"), space.type());
}

inline QString dump(const LocationModel& location) {
    QStringList spaces;
    for (const ParkingSpaceModel& space : location.parkingSpaces()) {
        spaces.append(dump(space));
    }
    return location.id() + QLatin1Char('|') + location.name() + QStringLiteral("|[") + spaces.join(QLatin1Char(';')) +
           QLatin1Char(']');
}
