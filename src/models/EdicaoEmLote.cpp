/*
 * Lays the given values over a space's record; false and 0 count as given.
 */
#include "models/EdicaoEmLote.h"

ParkingSpaceModel EdicaoEmLote::aplicar(const ParkingSpaceModel& vaga) const {
    return ParkingSpaceModel(vaga.id(), andar.value_or(vaga.floor()), vaga.name(), ocupada.value_or(vaga.isOccupied()),
                             tipo.value_or(vaga.type()));
}
