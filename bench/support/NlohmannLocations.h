#pragma once

#include "models/LocationModel.h"

#include <QByteArray>
#include <QList>

// The benchmarks' yardstick: the locations reply turned into the same records by
// nlohmann/json, with the same member order and type checks as the program's decoder.
class NlohmannLocations {
public:
    // Raises std::runtime_error on a malformed reply or a member of the wrong type.
    static QList<LocationModel> decode(const QByteArray& body);
};
