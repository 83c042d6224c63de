#include "models/ResumoDeOcupacao.h"

#include <QLatin1StringView>

ResumoDeOcupacao ResumoDeOcupacao::de(const QList<ParkingSpaceModel>& vagas) {
    ResumoDeOcupacao resumo;
    for (const ParkingSpaceModel& vaga : vagas) {
        resumo.adicionar(vaga);
    }
    return resumo;
}

ResumoDeOcupacao::Tipo ResumoDeOcupacao::tipoDe(const QString& type) {
    if (type == QLatin1StringView("Electric")) {
        return Eletrico;
    }
    if (type == QLatin1StringView("Combustion")) {
        return Combustao;
    }
    if (type == QLatin1StringView("Pcd")) {
        return Pcd;
    }
    return Outro;
}

void ResumoDeOcupacao::adicionar(const ParkingSpaceModel& vaga) {
    ++m_total;
    m_ocupadas += vaga.isOccupied() ? 1 : 0;
    ++m_porTipo[tipoDe(vaga.type())];
    ++m_andares[vaga.floor()];
}

void ResumoDeOcupacao::remover(const ParkingSpaceModel& vaga) {
    --m_total;
    m_ocupadas -= vaga.isOccupied() ? 1 : 0;
    --m_porTipo[tipoDe(vaga.type())];
    if (auto andar = m_andares.find(vaga.floor()); andar != m_andares.end() && --*andar <= 0) {
        m_andares.erase(andar);
    }
}

void ResumoDeOcupacao::substituir(const ParkingSpaceModel& antes, const ParkingSpaceModel& depois) {
    remover(antes);
    adicionar(depois);
}
