#pragma once

#include "models/ParkingSpaceModel.h"

#include <QString>

#include <optional>

// One change for many spaces at once: a kind, an occupancy and a floor, each optional. A
// value left out keeps each space's own.
class EdicaoEmLote {
public:
    std::optional<QString> tipo;
    std::optional<bool> ocupada;
    std::optional<qint64> andar;

    // Whether anything would change at all.
    bool vazia() const { return !tipo && !ocupada && !andar; }
    // The edited record of `vaga`: same id and name, the given values, the rest its own.
    ParkingSpaceModel aplicar(const ParkingSpaceModel& vaga) const;
};
