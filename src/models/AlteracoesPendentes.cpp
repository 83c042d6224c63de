#include "models/AlteracoesPendentes.h"

#include <algorithm>

void AlteracoesPendentes::adicionar(ParkingSpaceModel vaga, const ParkingSpaceModel* carregado) {
    int& quantas = m_porId[vaga.id()];
    if (quantas == 0 && carregado && !m_originais.contains(vaga.id())) {
        m_originais.insert(vaga.id(), *carregado);
    }
    ++quantas;
    m_registros.append(std::move(vaga));
    m_numeros.append(m_proximo++);
    ++m_geracao;
}

void AlteracoesPendentes::removerEnviados(const QList<quint64>& enviados) {
    if (enviados.isEmpty()) {
        return;
    }
    QList<ParkingSpaceModel> registros;
    QList<quint64> numeros;
    for (qsizetype i = 0; i < m_registros.size(); ++i) {
        const quint64 numero = m_numeros.at(i);
        if (std::binary_search(enviados.cbegin(), enviados.cend(), numero)) {
            const QString& id = m_registros.at(i).id();
            if (auto quantas = m_porId.find(id); quantas != m_porId.end() && --*quantas <= 0) {
                m_porId.erase(quantas);
                m_originais.remove(id);
            }
            continue;
        }
        registros.append(m_registros.at(i));
        numeros.append(numero);
    }
    m_registros = std::move(registros);
    m_numeros = std::move(numeros);
}

void AlteracoesPendentes::descartar() {
    m_registros = QList<ParkingSpaceModel>();
    m_numeros = QList<quint64>();
    m_porId.clear();
    m_originais.clear();
    ++m_geracao;
}

void AlteracoesPendentes::carregado(const ParkingSpaceModel& vaga) {
    if (m_porId.contains(vaga.id())) {
        m_originais.insert(vaga.id(), vaga);
    }
}

const ParkingSpaceModel* AlteracoesPendentes::original(const QString& id) const {
    const auto found = m_originais.constFind(id);
    return found == m_originais.cend() ? nullptr : &*found;
}
