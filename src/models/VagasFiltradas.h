#pragma once

#include "models/FiltroDeVagas.h"

#include <QSortFilterProxyModel>

class QTimer;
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
//
// The names of a new list (a load, a read again that moved rows or renamed spaces) are
// folded for the search in idle moments once the grid has shown it, a slice of
// nomesPorVez at a time, one slice per pass of the event loop, so the window never waits on
// them and the first keystroke finds them ready; a search that comes before the last slice
// folds the rest at once (see FiltroDeVagas).
class VagasFiltradas : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Changes of more rows than this are filtered as a whole.
    static constexpr int linhasDeUmaMudancaGrande = 64;
    // Names folded in one idle slice: about a millisecond or two.
    static constexpr qsizetype nomesPorVez = 8192;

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
    // The source's list is another one: its names are folded again, from the start.
    void nomesDeNovo();
    void dobrarMais();
    void antesDaMudanca(const QModelIndex& primeira, const QModelIndex& ultima);
    void depoisDaMudanca();

    VagasModel* m_vagas;
    FiltroDeVagas m_filtro;
    // A large change is on its way through the proxy: its rows stay as they are until it is
    // filtered as a whole.
    bool m_mudancaGrande = false;
    // Folds the next slice of names; its first timeout after a new list only waits one pass
    // of the event loop, in which the grid lays the list out and paints it.
    QTimer* m_dobra;
    bool m_esperarUmaPassagem = false;
};
