#include "models/ParkingSpaceModel.h"

#include "core/JsonMembers.h"
#include "core/JsonReader.h"
#include "models/ParkingSpaceKind.h"

using simdjson::dom::element_type;

ParkingSpaceModel::ParkingSpaceModel(QString id, qint64 floor, QString name, bool isOccupied,
                                     QString type)
    : m_id(std::move(id)),
      m_floor(floor),
      m_name(std::move(name)),
      m_isOccupied(isOccupied),
      m_type(std::move(type)) {}

namespace {

namespace space {

enum Member { Id, Floor, Name, IsOccupied, Type, MemberCount };

int memberIndex(std::string_view key) {
    switch (key.size()) {
    case 2:
        return key == "id" ? Id : -1;
    case 4:
        return key == "name" ? Name : key == "type" ? Type : -1;
    case 5:
        return key == "floor" ? Floor : -1;
    case 10:
        return key == "isOccupied" ? IsOccupied : -1;
    default:
        return -1;
    }
}

// The three meaningful kinds repeat in every reply: they share one static text instead of
// allocating a string per space.
QString typeText(std::string_view text) {
    const ParkingSpaceKind::Kind kind = ParkingSpaceKind::of(text);
    return kind == ParkingSpaceKind::Kind::Other ? JsonReader::toQString(text) : ParkingSpaceKind::type(kind);
}

}  // namespace space

}  // namespace

ParkingSpaceModel ParkingSpaceModel::fromJson(simdjson::dom::object object) {
    using namespace space;
    using Members = JsonMembers<MemberCount>;
    const Members members(object, memberIndex);

    std::string_view id;
    if (!members.has(Id) || members[Id].get(id) != simdjson::SUCCESS) {
        Members::refuse(object, "id", &JsonReader::requireString);
    }
    if (!members.has(Floor) || members[Floor].type() != element_type::INT64) {
        Members::refuse(object, "floor", &JsonReader::requireInt64);
    }
    std::string_view name;
    if (!members.has(Name) || members[Name].get(name) != simdjson::SUCCESS) {
        Members::refuse(object, "name", &JsonReader::requireString);
    }
    if (!members.has(IsOccupied) || members[IsOccupied].type() != element_type::BOOL) {
        Members::refuse(object, "isOccupied", &JsonReader::requireBool);
    }
    std::string_view type;
    if (!members.has(Type) || members[Type].get(type) != simdjson::SUCCESS) {
        Members::refuse(object, "type", &JsonReader::requireString);
    }
    return ParkingSpaceModel(JsonReader::toQString(id), members[Floor].get_int64().value_unsafe(),
                             JsonReader::toQString(name),
                             members[IsOccupied].get_bool().value_unsafe(), typeText(type));
}
