#include "models/VagasFiltradas.h"

#include "models/VagasModel.h"

VagasFiltradas::VagasFiltradas(VagasModel* vagas, QObject* parent) : QSortFilterProxyModel(parent), m_vagas(vagas) {
    // Connected before the proxy's own handlers, so the names of a new list are known when
    // the proxy filters it.
    connect(vagas, &QAbstractItemModel::modelReset, this, [this] { m_filtro.setNomes(&m_vagas->confirmadas()); });
    connect(vagas, &QAbstractItemModel::dataChanged, this, &VagasFiltradas::reavaliar);
    setDynamicSortFilter(false);
    setSourceModel(vagas);
    m_filtro.setNomes(&vagas->confirmadas());
}

void VagasFiltradas::setCriterios(FiltroDeVagas::Criterios criterios) {
    if (criterios == m_filtro.criterios()) {
        return;
    }
    const bool estava = m_filtro.ativo();
    m_filtro.setCriterios(std::move(criterios));
    if (estava || m_filtro.ativo()) {
        invalidate();
    }
    Q_EMIT criteriosAlterados();
}

bool VagasFiltradas::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (!m_filtro.ativo()) {
        return true;
    }
    return m_filtro.nomeAceito(sourceRow) && m_filtro.aceitaSemTexto(m_vagas->mostrada(sourceRow));
}

void VagasFiltradas::reavaliar(const QModelIndex& primeira, const QModelIndex& ultima) {
    if (!m_filtro.ativo()) {
        return;
    }
    for (int linha = primeira.row(); linha <= ultima.row(); ++linha) {
        const bool mostrada = mapFromSource(m_vagas->index(linha)).isValid();
        if (mostrada != filterAcceptsRow(linha, QModelIndex())) {
            invalidate();
            return;
        }
    }
}
