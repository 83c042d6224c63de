#pragma once

#include "models/ParkingSpaceModel.h"

#include <QFlags>

// How an edit made on one value of a space meets the value the API holds later, field by
// field: the fields the administrator changed and the fields that changed on the API are
// compared, never the records as a whole.
class ConciliacaoDeVagas {
public:
    enum Campo {
        Andar = 0x1,
        Nome = 0x2,
        Ocupada = 0x4,
        Tipo = 0x8,
    };
    Q_DECLARE_FLAGS(Campos, Campo)

    enum class Desfecho {
        Igual,     // the API still holds the value the edit was made on
        Mesclar,   // the API changed other fields than the edit, or to the same values
        Conflito,  // a field changed on both sides, to different values
    };

    // The fields in which `a` and `b` differ (the ids are not compared).
    static Campos diferencas(const ParkingSpaceModel& a, const ParkingSpaceModel& b);
    static bool iguais(const ParkingSpaceModel& a, const ParkingSpaceModel& b) { return !diferencas(a, b); }
    // `sobre` with the fields `campos` taken from `de`.
    static ParkingSpaceModel aplicar(const ParkingSpaceModel& sobre, const ParkingSpaceModel& de, Campos campos);
    // The edit `editada`, made on `base`, carried onto `api`: the fields the edit changed
    // keep its values, the others take the API's.
    static ParkingSpaceModel levar(const ParkingSpaceModel& editada, const ParkingSpaceModel& base,
                                   const ParkingSpaceModel& api);
    // Whether the edit `editada`, made on `base`, can follow the API to `api`.
    static Desfecho conciliar(const ParkingSpaceModel& base, const ParkingSpaceModel& editada,
                              const ParkingSpaceModel& api);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ConciliacaoDeVagas::Campos)
