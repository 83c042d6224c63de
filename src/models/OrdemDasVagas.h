#pragma once

#include "models/ParkingSpaceModel.h"

#include <QList>

#include <vector>

// The order of the grid, read from the names: the first run of ASCII digits counts first, as
// a number ("Vaga 2" before "Vaga 10", "B1" before "A2"); equal numbers, and names without
// digits, go by the whole names, code unit by code unit (UTF-16), a prefix first ("A01"
// before "A1", "Aberta" before "Coberta"). A name with a number comes before one without,
// so that any mix of names has one consistent order.
class OrdemDasVagas {
public:
    // Negative when a comes first, positive when b does, zero for equal names.
    static int compareParkingSpaces(const ParkingSpaceModel& a, const ParkingSpaceModel& b);
    // Sorts `vagas` in place by compareParkingSpaces, reading each name once. With `antes`,
    // also tells where each record was: (*antes)[i] is the position before the sort of the
    // record now at i.
    static void ordenar(QList<ParkingSpaceModel>& vagas, std::vector<int>* antes = nullptr);
};
