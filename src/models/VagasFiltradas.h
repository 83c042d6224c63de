#pragma once

#include "models/FiltroDeVagas.h"

#include <QSortFilterProxyModel>

class VagasModel;

// The spaces that the find and filter criteria let through, in the grid's order (nothing is
// sorted here). Criteria belong to the screen: a new load keeps them.
//
// A new set of criteria filters the list once (one layout change). An edit is filtered by
// the proxy itself, on the rows it changed: a row that enters or leaves is inserted or
// removed. A change of many rows at once (a bulk edit, an import, a discard) is filtered
// once as a whole instead, like new criteria (one layout change): the proxy inserts and
// removes one run of rows at a time, each a pass over its whole mapping and a new layout of
// the grid, and thousands of scattered runs would cost seconds.
class VagasFiltradas : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Changes of more rows than this are filtered as a whole.
    static constexpr int linhasDeUmaMudancaGrande = 64;

    explicit VagasFiltradas(VagasModel* vagas, QObject* parent = nullptr);

    VagasModel* vagas() const { return m_vagas; }
    const FiltroDeVagas::Criterios& criterios() const { return m_filtro.criterios(); }
    bool ativo() const { return m_filtro.ativo(); }
    void setCriterios(FiltroDeVagas::Criterios criterios);

    // The source row of row `linha`.
    int linhaNaOrigem(int linha) const { return mapToSource(index(linha, 0)).row(); }

Q_SIGNALS:
    void criteriosAlterados();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void antesDaMudanca(const QModelIndex& primeira, const QModelIndex& ultima);
    void depoisDaMudanca();

    VagasModel* m_vagas;
    FiltroDeVagas m_filtro;
    // A large change is on its way through the proxy: its rows stay as they are until it is
    // filtered as a whole.
    bool m_mudancaGrande = false;
};
