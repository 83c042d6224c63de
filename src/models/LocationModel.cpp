#include "models/LocationModel.h"

#include "core/JsonMembers.h"
#include "core/JsonReader.h"
#include "core/TextArena.h"
#include "models/ParkingSpaceKind.h"

#include <algorithm>
#include <optional>
#include <string>

using simdjson::dom::element_type;

LocationModel::LocationModel(QString id, QString name, QList<ParkingSpaceModel> parkingSpaces)
    : m_id(std::move(id)), m_name(std::move(name)), m_parkingSpaces(std::move(parkingSpaces)) {}

namespace {

namespace location {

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

}  // namespace location

// The largest blocks a load takes from the allocator are its reply's bytes and a large
// location's list, and they take turns: the list is freed when the next load starts, and that
// load's reply then needs a block of its own size. A block that fits in freed memory is taken
// from it; a larger one is mapped fresh while the freed memory lies idle, yet resident, through
// the parse. So the list of a location that makes up most of a large reply is reserved at least
// as large as the reply, plus the room the HTTP client adds for the JSON reader: on a reload,
// the reply fits in the block the list frees, and the new list in the block the reply frees;
// where the list was mapped fresh instead, it goes back whole when it is freed. Either way no
// block of the list lies idle through the next parse. The unused end of the list is less than
// half the reply's size (a fifth at 100,000 spaces), and costs memory only where the reply
// has used it before. A large list is then sized to fill whole huge pages, so that it is mapped
// at a huge-page boundary and its first pages come in a huge page too (see
// JsonReader::hugePageCapacity).
constexpr size_t largeList = 4 * 1024 * 1024;
constexpr size_t replyRoom = 256;

qsizetype listCapacity(size_t count, size_t replyBytes) {
    const size_t listBytes = count * sizeof(ParkingSpaceModel);
    if (listBytes < largeList) {
        return static_cast<qsizetype>(count);
    }
    if (2 * listBytes >= replyBytes) {
        count = std::max(count, (replyBytes + replyRoom + sizeof(ParkingSpaceModel) - 1) /
                                    sizeof(ParkingSpaceModel));
    }
    // A list's header, as Qt puts it before the elements.
    constexpr size_t listHeader = sizeof(QArrayData);
    return static_cast<qsizetype>(JsonReader::hugePageCapacity(count, sizeof(ParkingSpaceModel), listHeader));
}

// The room that the texts of a location's spaces take in one block (see TextArena): every
// text member of every space, but a kind that shares a static text. Members a space ignores,
// or that fail it, are counted all the same: the room only has to be enough.
struct TextRoom {
    qsizetype bytes = 0;
    qsizetype count = 0;
};

TextRoom textRoom(simdjson::dom::array spaces) {
    TextRoom room;
    for (const simdjson::dom::element item : spaces) {
        simdjson::dom::object space;
        if (item.get(space) != simdjson::SUCCESS) {
            continue;
        }
        for (auto field = space.begin(), end = space.end(); field != end; ++field) {
            std::string_view text;
            if (field.value().get(text) != simdjson::SUCCESS ||
                (field.key_equals("type") && ParkingSpaceKind::of(text) != ParkingSpaceKind::Kind::Other)) {
                continue;
            }
            room.bytes += static_cast<qsizetype>(text.size());
            ++room.count;
        }
    }
    return room;
}

// Where a location makes up much of its reply, its texts are not counted beforehand: that is a
// walk over every space, from memory when there are many. Every text takes at least its bytes
// and two quotes in the reply, so room for the reply's bytes is room enough: a large block of
// which the pages no text reaches are never touched. "Much" is a quarter of the reply at the
// least a space's JSON can take, so that a reply holds at most four such blocks.
constexpr size_t leastSpaceBytes = 56;

std::optional<TextRoom> roomWithinReply(size_t spaces, size_t replyBytes) {
    if (replyBytes < size_t(TextArena::largeBlockUnits) || 4 * spaces * leastSpaceBytes < replyBytes) {
        return std::nullopt;
    }
    const auto count = static_cast<qsizetype>(replyBytes / 2);
    return TextRoom{static_cast<qsizetype>(replyBytes) - count, count};
}

}  // namespace

LocationModel LocationModel::fromJson(simdjson::dom::object object, size_t replyBytes) {
    using namespace location;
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
    spaces.reserve(listCapacity(array.size(), replyBytes));
    // Where a large location's list is mapped fresh (the first large load), its pages come in
    // huge pages.
    JsonReader::adviseHugePages(spaces.constData(), sizeof(ParkingSpaceModel) * size_t(spaces.capacity()));
    // The spaces' texts share blocks of this location alone: the screen keeps one location's
    // spaces and lets the others go.
    const std::optional<TextRoom> withinReply = roomWithinReply(array.size(), replyBytes);
    const TextRoom room = withinReply ? *withinReply : textRoom(array);
    TextArena texts(room.bytes, room.count);
    qsizetype index = 0;
    for (const simdjson::dom::element item : array) {
        if (item.type() != element_type::OBJECT) {
            const std::string what = "parkingSpaces[" + std::to_string(index) + "]";
            JsonReader::requireObject(item, what.c_str());
        }
        spaces.append(ParkingSpaceModel::fromJson(simdjson::dom::object(item), texts));
        ++index;
    }
    return LocationModel(JsonReader::toQString(id), JsonReader::toQString(name), std::move(spaces));
}
