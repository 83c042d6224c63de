#pragma once

#include "models/ParkingSpaceKind.h"
#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QMap>

// The occupancy of the shown location at a glance: how many spaces, free and occupied, how
// many of each kind, and on which floors. Built once per list, then kept up to date edit by
// edit.
class ResumoDeOcupacao {
public:
    using Kind = ParkingSpaceKind::Kind;

    void adicionar(const ParkingSpaceModel& vaga);
    void remover(const ParkingSpaceModel& vaga);
    // `antes` replaced by `depois` in the list.
    void substituir(const ParkingSpaceModel& antes, const ParkingSpaceModel& depois);

    int total() const { return m_total; }
    int ocupadas() const { return m_ocupadas; }
    int livres() const { return m_total - m_ocupadas; }
    int porTipo(Kind tipo) const { return m_porTipo[static_cast<int>(tipo)]; }
    // The floors with at least one space, from the lowest, with how many spaces each.
    const QMap<qint64, int>& andares() const { return m_andares; }

private:
    int m_total = 0;
    int m_ocupadas = 0;
    int m_porTipo[ParkingSpaceKind::kindCount] = {};
    QMap<qint64, int> m_andares;
};
