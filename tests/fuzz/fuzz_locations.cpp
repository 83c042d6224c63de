// The locations reply of status 200 turned into records: charset rule, JSON reader, the type
// checks of the location and space records. Input: the body, read as UTF-8.
#include "FuzzCheck.h"

#include "core/Failure.h"
#include "models/LocationModel.h"
#include "net/LocationsReply.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

const QByteArray kContentType = QByteArrayLiteral("application/json; charset=utf-8");

std::optional<QList<LocationModel>> decode(const QByteArray& body) {
    try {
        return LocationsReply::decode(body, kContentType);
    } catch (const Failure& failure) {
        FUZZ_CHECK(!failure.text().isEmpty());
        return std::nullopt;
    }
}

bool sameSpaces(const QList<ParkingSpaceModel>& a, const QList<ParkingSpaceModel>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id() != b[i].id() || a[i].floor() != b[i].floor() || a[i].name() != b[i].name() ||
            a[i].isOccupied() != b[i].isOccupied() || a[i].type() != b[i].type()) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QList<LocationModel>> first = decode(body);
    // The reader's buffers are kept from one decoding to the next, and a buffer without
    // spare room at its end is parsed from a padded copy: a second decoding, of a copy
    // squeezed to its size, gives the same records.
    QByteArray copy(body.constData(), body.size());
    copy.squeeze();
    const std::optional<QList<LocationModel>> second = decode(copy);
    FUZZ_CHECK(first.has_value() == second.has_value());
    if (first) {
        FUZZ_CHECK(first->size() == second->size());
        for (qsizetype i = 0; i < first->size(); ++i) {
            const LocationModel& a = (*first)[i];
            const LocationModel& b = (*second)[i];
            FUZZ_CHECK(a.id() == b.id() && a.name() == b.name());
            FUZZ_CHECK(sameSpaces(a.parkingSpaces(), b.parkingSpaces()));
        }
    }
    return 0;
}
