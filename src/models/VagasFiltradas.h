#pragma once

#include "models/FiltroDeVagas.h"

#include <QSortFilterProxyModel>

class VagasModel;

// The spaces that the find and filter criteria let through, in the grid's order (nothing is
// sorted here). Criteria belong to the screen: a new load keeps them.
//
// A new set of criteria filters the list once (one layout change); an edit looks again only
// at the rows it changed, and changes the layout only when one of them enters or leaves.
class VagasFiltradas : public QSortFilterProxyModel {
    Q_OBJECT
public:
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
    void reavaliar(const QModelIndex& primeira, const QModelIndex& ultima);

    VagasModel* m_vagas;
    FiltroDeVagas m_filtro;
};
