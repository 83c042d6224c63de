#pragma once

#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QMap>

// The occupancy of the shown location at a glance: how many spaces, free and occupied, how
// many of each kind ("Electric", "Combustion", "Pcd" and every other kind together), and on
// which floors. Built once per list, then kept up to date edit by edit.
class ResumoDeOcupacao {
public:
    enum Tipo { Eletrico, Combustao, Pcd, Outro, quantidadeDeTipos };

    static ResumoDeOcupacao de(const QList<ParkingSpaceModel>& vagas);

    void adicionar(const ParkingSpaceModel& vaga);
    void remover(const ParkingSpaceModel& vaga);
    // `antes` replaced by `depois` in the list.
    void substituir(const ParkingSpaceModel& antes, const ParkingSpaceModel& depois);

    int total() const { return m_total; }
    int ocupadas() const { return m_ocupadas; }
    int livres() const { return m_total - m_ocupadas; }
    int porTipo(Tipo tipo) const { return m_porTipo[tipo]; }
    // The floors with at least one space, from the lowest, with how many spaces each.
    const QMap<qint64, int>& andares() const { return m_andares; }

    static Tipo tipoDe(const QString& type);

private:
    int m_total = 0;
    int m_ocupadas = 0;
    int m_porTipo[quantidadeDeTipos] = {};
    QMap<qint64, int> m_andares;
};
