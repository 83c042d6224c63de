#include "models/LocationModel.h"

#include "models/JsonMembers.h"
#include "net/JsonReader.h"

#include <string>

using simdjson::dom::element_type;

namespace {

enum Member {
    Id,
    Name,
    Address,
    ReservationGraceInMinutes,
    CancellationFeeRate,
    ReservationFeeRate,
    HourlyParkingRate,
    ParkingSpaces,
    MemberCount
};

int memberIndex(std::string_view key) {
    switch (key.size()) {
    case 2:
        return key == "id" ? Id : -1;
    case 4:
        return key == "name" ? Name : -1;
    case 7:
        return key == "address" ? Address : -1;
    case 25:
        return key == "reservationGraceInMinutes" ? ReservationGraceInMinutes : -1;
    case 19:
        return key == "cancellationFeeRate" ? CancellationFeeRate : -1;
    case 18:
        return key == "reservationFeeRate" ? ReservationFeeRate : -1;
    case 17:
        return key == "hourlyParkingRate" ? HourlyParkingRate : -1;
    case 13:
        return key == "parkingSpaces" ? ParkingSpaces : -1;
    default:
        return -1;
    }
}

bool isNumber(simdjson::dom::element value) {
    const element_type type = value.type();
    return type == element_type::INT64 || type == element_type::UINT64 ||
           type == element_type::DOUBLE;
}

}  // namespace

LocationModel::LocationModel(QString id, QString name, QList<ParkingSpaceModel> parkingSpaces)
    : m_id(std::move(id)), m_name(std::move(name)), m_parkingSpaces(std::move(parkingSpaces)) {}

LocationModel LocationModel::fromJson(simdjson::dom::object object) {
    using Members = JsonMembers<MemberCount>;
    const Members members(object, memberIndex);

    std::string_view id;
    if (!members.has(Id) || members[Id].get(id) != simdjson::SUCCESS) {
        Members::refuse(object, "id", &JsonReader::requireString);
    }
    std::string_view name;
    if (!members.has(Name) || members[Name].get(name) != simdjson::SUCCESS) {
        Members::refuse(object, "name", &JsonReader::requireString);
    }
    if (!members.has(Address) || members[Address].type() != element_type::STRING) {
        Members::refuse(object, "address", &JsonReader::requireString);
    }
    if (!members.has(ReservationGraceInMinutes) ||
        members[ReservationGraceInMinutes].type() != element_type::INT64) {
        Members::refuse(object, "reservationGraceInMinutes", &JsonReader::requireInt64);
    }
    // The rates may carry a fraction: the location registration sends them as decimals.
    if (!members.has(CancellationFeeRate) || !isNumber(members[CancellationFeeRate])) {
        Members::refuse(object, "cancellationFeeRate", &JsonReader::requireNumber);
    }
    if (!members.has(ReservationFeeRate) || !isNumber(members[ReservationFeeRate])) {
        Members::refuse(object, "reservationFeeRate", &JsonReader::requireNumber);
    }
    if (!members.has(HourlyParkingRate) || !isNumber(members[HourlyParkingRate])) {
        Members::refuse(object, "hourlyParkingRate", &JsonReader::requireNumber);
    }
    if (!members.has(ParkingSpaces) || members[ParkingSpaces].type() != element_type::ARRAY) {
        Members::refuse(object, "parkingSpaces", &JsonReader::requireArrayMember);
    }

    const simdjson::dom::array array(members[ParkingSpaces]);
    QList<ParkingSpaceModel> spaces;
    spaces.reserve(static_cast<qsizetype>(array.size()));
    qsizetype index = 0;
    for (const simdjson::dom::element space : array) {
        if (space.type() != element_type::OBJECT) {
            const std::string what = "parkingSpaces[" + std::to_string(index) + "]";
            JsonReader::requireObject(space, what.c_str());
        }
        spaces.append(ParkingSpaceModel::fromJson(simdjson::dom::object(space)));
        ++index;
    }
    return LocationModel(JsonReader::toQString(id), JsonReader::toQString(name), std::move(spaces));
}
