#pragma once

#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QString>

#include <cstddef>

namespace simdjson::dom {
class object;
}

// One parking location with its spaces. Its id and name never change; its list of spaces
// is in the order of the reply, and the reservation screen takes it as it is (the grid's
// order is made by OrdemDasVagas). There is no equality: locations are matched by id.
class LocationModel {
public:
    // Reads, in this order: "id" (string), "name" (string), "address" (string),
    // "reservationGraceInMinutes" (integer), "cancellationFeeRate", "reservationFeeRate",
    // "hourlyParkingRate" (any JSON number) and "parkingSpaces" (array of space objects,
    // each read with ParkingSpaceModel::fromJson). Address, grace time and rates must be
    // present and well typed but are not kept. The first failing member or space raises the
    // reader's type failure; no partial location comes out.
    //
    // `replyBytes`: the size of the reply the location came in (0 for none). A large
    // location's list is then reserved as large as the reply, so that the next reply fits in
    // the block the list frees on a reload (see LocationModel.cpp).
    static LocationModel fromJson(simdjson::dom::object object, size_t replyBytes = 0);

    // The program builds locations from the API's reply; this is for tests and tools.
    LocationModel(QString id, QString name, QList<ParkingSpaceModel> parkingSpaces);

    const QString& id() const noexcept { return m_id; }
    const QString& name() const noexcept { return m_name; }
    // In the order of the reply.
    const QList<ParkingSpaceModel>& parkingSpaces() const noexcept { return m_parkingSpaces; }
    QList<ParkingSpaceModel>& parkingSpaces() noexcept { return m_parkingSpaces; }

private:
    QString m_id;
    QString m_name;
    QList<ParkingSpaceModel> m_parkingSpaces;
};

Q_DECLARE_TYPEINFO(LocationModel, Q_RELOCATABLE_TYPE);
