#pragma once

#include <QAbstractProxyModel>
#include <QItemSelection>

#include <optional>

// A list of spaces laid out as the grid's table of four columns: row i of the list sits in
// row i / 4, column i % 4, so the list fills the grid row by row, left to right. The cells
// after the last space of a partly filled last row are empty: no data, not selectable, not
// enabled.
//
// A change of one space repaints its cell. Spaces that come into the list or leave it move
// every later cell: that is a change of layout, in which each cell held on to (the
// selection, the current cell) follows its space. Another list starts the grid over.
class GradeDeVagas : public QAbstractProxyModel {
    Q_OBJECT
public:
    static constexpr int colunas = 4;

    explicit GradeDeVagas(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

    // How many spaces the grid shows.
    int quantidade() const;
    // The cell of list entry `posicao`, row by row; invalid past the last space.
    QModelIndex celula(int posicao) const;
    // The list entry of a cell; -1 for an empty cell.
    int posicao(const QModelIndex& index) const;
    // The cells of list entries `de` to `ate` (either order, each kept within the list), in
    // the grid's order: the rest of the first row, the whole rows between, the start of the
    // last row. Never an empty cell; nothing when the grid shows no spaces.
    QItemSelection faixa(int de, int ate) const;

private:
    void antesDeMudar();
    void depoisDeMudar();
    // Rows `primeira` to `ultima` of the list come in (`entram`) or leave.
    void antesDeDeslocar(int primeira, int ultima, bool entram);
    void depoisDeDeslocar();
    void dadosMudaram(const QModelIndex& primeira, const QModelIndex& ultima, const QList<int>& papeis);

    bool m_mudando = false;
    // A move of the later cells under way: the rows that come or go, and the cells held on to.
    struct Deslocamento {
        int primeira;
        int ultima;
        bool entram;
        QModelIndexList celulas;
    };
    std::optional<Deslocamento> m_deslocamento;
};
