/*
 * Compares space records field by field and reduces each comparison to a set of flags. Both the
 * merge in levar and the verdict in conciliar are built from these sets, so a new field must be
 * added to diferencas and aplicar alike.
 */
#include "models/ConciliacaoDeVagas.h"

ConciliacaoDeVagas::Campos ConciliacaoDeVagas::diferencas(const ParkingSpaceModel& a, const ParkingSpaceModel& b) {
    Campos campos;
    campos.setFlag(Andar, a.floor() != b.floor());
    campos.setFlag(Nome, a.name() != b.name());
    campos.setFlag(Ocupada, a.isOccupied() != b.isOccupied());
    campos.setFlag(Tipo, a.type() != b.type());
    return campos;
}

ParkingSpaceModel ConciliacaoDeVagas::aplicar(const ParkingSpaceModel& sobre, const ParkingSpaceModel& de,
                                              Campos campos) {
    const auto deQual = [&](Campo campo) -> const ParkingSpaceModel& { return campos & campo ? de : sobre; };
    return ParkingSpaceModel(sobre.id(), deQual(Andar).floor(), deQual(Nome).name(), deQual(Ocupada).isOccupied(),
                             deQual(Tipo).type());
}

// Starts from the API's record, id included, and lays only the edited fields over it.
ParkingSpaceModel ConciliacaoDeVagas::levar(const ParkingSpaceModel& editada, const ParkingSpaceModel& base,
                                            const ParkingSpaceModel& api) {
    return aplicar(api, editada, diferencas(base, editada));
}

ConciliacaoDeVagas::Desfecho ConciliacaoDeVagas::conciliar(const ParkingSpaceModel& base,
                                                           const ParkingSpaceModel& editada,
                                                           const ParkingSpaceModel& api) {
    const Campos naApi = diferencas(base, api);
    if (!naApi) {
        return Desfecho::Igual;
    }
    // Both sides changed a field: a conflict unless they agree on its new value.
    const Campos dosDois = naApi & diferencas(base, editada);
    // With base floor 1 and edit 2, an API floor of 3 gives Conflito, while 2 gives Mesclar
    // because both sides agree. An API change to the name alone leaves dosDois empty and also
    // gives Mesclar.
    return dosDois & diferencas(editada, api) ? Desfecho::Conflito : Desfecho::Mesclar;
}
