/*
 * Keeps running counts by adding and removing whole records, so a record must be removed with the
 * same values it was added with.
 */
#include "models/ResumoDeOcupacao.h"

void ResumoDeOcupacao::adicionar(const ParkingSpaceModel& vaga) {
    ++m_total;
    m_ocupadas += vaga.isOccupied() ? 1 : 0;
    ++m_porTipo[static_cast<int>(ParkingSpaceKind::of(vaga.type()))];
    ++m_andares[vaga.floor()];
}

void ResumoDeOcupacao::remover(const ParkingSpaceModel& vaga) {
    --m_total;
    m_ocupadas -= vaga.isOccupied() ? 1 : 0;
    --m_porTipo[static_cast<int>(ParkingSpaceKind::of(vaga.type()))];
    // A floor whose last space goes is erased, so andares() keeps no floor with zero.
    if (auto andar = m_andares.find(vaga.floor()); andar != m_andares.end() && --*andar <= 0) {
        m_andares.erase(andar);
    }
}

void ResumoDeOcupacao::substituir(const ParkingSpaceModel& antes, const ParkingSpaceModel& depois) {
    remover(antes);
    adicionar(depois);
}
