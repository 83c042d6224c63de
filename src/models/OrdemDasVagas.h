#pragma once

#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QStringView>

#include <cstddef>
#include <span>
#include <vector>

// The order of the grid, read from the names: the first run of ASCII digits counts first, as
// a number ("Vaga 2" before "Vaga 10", "B1" before "A2"); equal numbers, and names without
// digits, go by the whole names, code unit by code unit (UTF-16), a prefix first ("A01"
// before "A1", "Aberta" before "Coberta"). A name with a number comes before one without,
// so that any mix of names has one consistent order.
class OrdemDasVagas {
public:
    // The place of a name in that order as far as its number tells it, for a key read once per
    // record (ParkingSpaceModel::sortKey): a smaller key comes first; names with equal keys go by
    // compareParkingSpaces. The number itself when it has at most 9 digits (without leading
    // zeros, fewer digits is a smaller number), numeroLongo for longer ones, semNumero for a
    // name without one.
    static constexpr quint32 numeroLongo = 0xFFFFFFFEu;
    static constexpr quint32 semNumero = 0xFFFFFFFFu;
    static quint32 chave(QStringView nome);

    // Negative when a comes first, positive when b does, zero for equal names.
    static int compareParkingSpaces(const ParkingSpaceModel& a, const ParkingSpaceModel& b);
    // Sorts `vagas` in place by compareParkingSpaces, by their keys first (a name is read only
    // where two keys are equal); equal names keep their order. With `antes`, also tells where
    // each record was: (*antes)[i] is the position before the sort of the record now at i.
    // `rascunho`: memory the sort may use while it runs (see JsonReader::spareRoom), at least
    // rascunhoPara(vagas.size()) bytes, 8-byte aligned; else it gets its own.
    static void ordenar(QList<ParkingSpaceModel>& vagas, std::vector<int>* antes = nullptr,
                        std::span<std::byte> rascunho = {});
    // The memory ordenar works in for `quantas` records: a copy of them, and two words each.
    static constexpr size_t rascunhoPara(qsizetype quantas) {
        return size_t(quantas) * (sizeof(ParkingSpaceModel) + 2 * sizeof(quint64));
    }
};
