#include "models/VagasFiltradas.h"

#include "models/VagasModel.h"

#include <QTimer>

VagasFiltradas::VagasFiltradas(VagasModel* vagas, QObject* parent)
    : QSortFilterProxyModel(parent), m_vagas(vagas), m_dobra(new QTimer(this)) {
    m_dobra->setInterval(0);
    connect(m_dobra, &QTimer::timeout, this, &VagasFiltradas::dobrarMais);
    // Connected before the proxy's own handlers, so the names of a new list are known when
    // the proxy filters it, and a large change is known before the proxy looks at its rows.
    connect(vagas, &QAbstractItemModel::modelReset, this, &VagasFiltradas::nomesDeNovo);
    // A read again moves rows, or renames spaces: the names are found again by their new places.
    connect(vagas, &QAbstractItemModel::rowsInserted, this, &VagasFiltradas::nomesDeNovo);
    connect(vagas, &QAbstractItemModel::rowsRemoved, this, &VagasFiltradas::nomesDeNovo);
    connect(vagas, &VagasModel::nomesAlterados, this, &VagasFiltradas::nomesDeNovo);
    connect(vagas, &QAbstractItemModel::dataChanged, this, &VagasFiltradas::antesDaMudanca);
    setSourceModel(vagas);
    // ...and this one after them.
    connect(vagas, &QAbstractItemModel::dataChanged, this, &VagasFiltradas::depoisDaMudanca);
    nomesDeNovo();
}

void VagasFiltradas::nomesDeNovo() {
    m_filtro.setNomes(&m_vagas->confirmadas());
    if (m_filtro.nomesDobrados()) {
        m_dobra->stop();
        return;
    }
    m_esperarUmaPassagem = true;
    m_dobra->start();
}

void VagasFiltradas::dobrarMais() {
    if (m_esperarUmaPassagem) {
        m_esperarUmaPassagem = false;
        return;
    }
    if (m_filtro.nomesDobrados() || m_filtro.dobrarMais(nomesPorVez)) {
        m_dobra->stop();
    }
}

void VagasFiltradas::setCriterios(FiltroDeVagas::Criterios criterios) {
    if (criterios == m_filtro.criterios()) {
        return;
    }
    const bool estava = m_filtro.ativo();
    m_filtro.setCriterios(std::move(criterios));
    if (estava || m_filtro.ativo()) {
        // One new layout: invalidateRowsFilter() would insert and remove every run of rows
        // that changes on its own, each a pass over the whole mapping.
        invalidate();
    }
    Q_EMIT criteriosAlterados();
}

bool VagasFiltradas::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (m_mudancaGrande) {
        return mapFromSource(m_vagas->index(sourceRow)).isValid();
    }
    if (!m_filtro.ativo()) {
        return true;
    }
    return m_filtro.nomeAceito(sourceRow) && m_filtro.aceitaSemTexto(m_vagas->mostrada(sourceRow));
}

void VagasFiltradas::antesDaMudanca(const QModelIndex& primeira, const QModelIndex& ultima) {
    m_mudancaGrande = m_filtro.ativo() && primeira.isValid() && ultima.isValid() &&
                      ultima.row() - primeira.row() + 1 > linhasDeUmaMudancaGrande;
}

void VagasFiltradas::depoisDaMudanca() {
    if (m_mudancaGrande) {
        m_mudancaGrande = false;
        invalidate();
    }
}
