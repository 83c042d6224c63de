/*
 * Builds the location records in two stages: nlohmann/json parses the whole body into a tree, then
 * decode walks that tree and copies out what the records keep. The small readers each look a
 * member up, check its type and end in refuse on a mismatch, so a list is returned only when all
 * the members read have passed. Members the records don't hold are still read and checked, so that
 * work counts in the measured time. No state is kept between calls.
 */
#include "NlohmannLocations.h"

#include "models/ParkingSpaceModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// The same records, by nlohmann/json, with the same member order and type checks.
[[noreturn]] void refuse(const char* key) {
    throw std::runtime_error(std::string("Tipo inválido em \"") + key + "\"");
}

const nlohmann::json& member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        refuse(key);
    }
    return *it;
}

QString string(const nlohmann::json& object, const char* key) {
    const nlohmann::json& value = member(object, key);
    if (!value.is_string()) {
        refuse(key);
    }
    // Taking a reference avoids an extra copy of the string before the conversion, and passing the
    // size keeps text after an embedded null character.
    const std::string& text = value.get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

qint64 integer(const nlohmann::json& object, const char* key) {
    const nlohmann::json& value = member(object, key);
    // The library stores non-negative integers as unsigned, so 9223372036854775808 passes the
    // integer test, yet it would turn negative in the signed conversion below.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX))) {
        refuse(key);
    }
    return value.get<std::int64_t>();
}

void number(const nlohmann::json& object, const char* key) {
    if (!member(object, key).is_number()) {
        refuse(key);
    }
}

}  // namespace

QList<LocationModel> NlohmannLocations::decode(const QByteArray& body) {
    const nlohmann::json root = nlohmann::json::parse(body.constBegin(), body.constEnd());
    if (!root.is_array()) {
        refuse("resposta");
    }
    QList<LocationModel> locations;
    locations.reserve(static_cast<qsizetype>(root.size()));
    for (const nlohmann::json& location : root) {
        if (!location.is_object()) {
            refuse("resposta[]");
        }
        QString id = string(location, "id");
        QString name = string(location, "name");
        // The results of these five calls are dropped: they run only for their presence and type
        // checks.
        string(location, "address");
        integer(location, "reservationGraceInMinutes");
        number(location, "cancellationFeeRate");
        number(location, "reservationFeeRate");
        number(location, "hourlyParkingRate");
        const nlohmann::json& array = member(location, "parkingSpaces");
        if (!array.is_array()) {
            refuse("parkingSpaces");
        }
        QList<ParkingSpaceModel> spaces;
        spaces.reserve(static_cast<qsizetype>(array.size()));
        for (const nlohmann::json& space : array) {
            if (!space.is_object()) {
                refuse("parkingSpaces[]");
            }
            QString spaceId = string(space, "id");
            const qint64 floor = integer(space, "floor");
            QString spaceName = string(space, "name");
            const nlohmann::json& occupied = member(space, "isOccupied");
            if (!occupied.is_boolean()) {
                refuse("isOccupied");
            }
            QString type = string(space, "type");
            spaces.append(ParkingSpaceModel(std::move(spaceId), floor, std::move(spaceName),
                                            occupied.get<bool>(), std::move(type)));
        }
        locations.append(LocationModel(std::move(id), std::move(name), std::move(spaces)));
    }
    return locations;
}
