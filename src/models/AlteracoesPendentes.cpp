#include "models/AlteracoesPendentes.h"

#include <algorithm>

qsizetype AlteracoesPendentes::posicaoDe(quint64 numero) const {
    const auto at = std::lower_bound(m_numeros.cbegin(), m_numeros.cend(), numero);
    return at != m_numeros.cend() && *at == numero ? at - m_numeros.cbegin() : -1;
}

const ParkingSpaceModel* AlteracoesPendentes::ultima(const QString& id) const {
    const auto vaga = m_porVaga.constFind(id);
    if (vaga == m_porVaga.cend()) {
        return nullptr;
    }
    const qsizetype posicao = posicaoDe(vaga->ultima);
    return posicao >= 0 ? &m_registros.at(posicao) : nullptr;
}

void AlteracoesPendentes::adicionar(ParkingSpaceModel vaga) {
    if (m_recusas.contains(vaga.id())) {
        descartar(vaga.id());
    }
    PorVaga& porVaga = m_porVaga[vaga.id()];
    ++porVaga.quantas;
    porVaga.ultima = m_proximo;
    m_registros.append(std::move(vaga));
    m_numeros.append(m_proximo++);
    ++m_geracao;
}

void AlteracoesPendentes::retirar(qsizetype posicao) {
    const QString id = m_registros.at(posicao).id();
    const quint64 numero = m_numeros.at(posicao);
    m_registros.removeAt(posicao);
    m_numeros.removeAt(posicao);
    const auto vaga = m_porVaga.find(id);
    if (vaga == m_porVaga.end()) {
        return;
    }
    if (--vaga->quantas <= 0) {
        m_porVaga.erase(vaga);
        m_recusas.remove(id);
    } else if (vaga->ultima == numero) {
        // Its last edit left before an older one (a save sends the oldest first, so rarely):
        // the last is now the newest of those that stay.
        for (qsizetype i = posicao - 1; i >= 0; --i) {
            if (m_registros.at(i).id() == id) {
                vaga->ultima = m_numeros.at(i);
                break;
            }
        }
    }
}

const ParkingSpaceModel* AlteracoesPendentes::aceitar(quint64 numero) {
    const qsizetype posicao = posicaoDe(numero);
    if (posicao < 0) {
        return nullptr;
    }
    m_aceito = m_registros.at(posicao);
    retirar(posicao);
    return &m_aceito;
}

void AlteracoesPendentes::recusar(const QString& id, QString motivo) {
    if (pendente(id)) {
        m_recusas.insert(id, std::move(motivo));
    }
}

void AlteracoesPendentes::descartar() {
    m_registros = QList<ParkingSpaceModel>();
    m_numeros = QList<quint64>();
    m_porVaga.clear();
    m_recusas.clear();
    ++m_geracao;
}

void AlteracoesPendentes::descartar(const QString& id) {
    if (!pendente(id)) {
        return;
    }
    QList<ParkingSpaceModel> registros;
    QList<quint64> numeros;
    registros.reserve(m_registros.size());
    numeros.reserve(m_numeros.size());
    for (qsizetype i = 0; i < m_registros.size(); ++i) {
        if (m_registros.at(i).id() != id) {
            registros.append(m_registros.at(i));
            numeros.append(m_numeros.at(i));
        }
    }
    m_registros = std::move(registros);
    m_numeros = std::move(numeros);
    m_porVaga.remove(id);
    m_recusas.remove(id);
    ++m_geracao;
}
