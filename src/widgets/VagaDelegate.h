#pragma once

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

// Paints one cell of the parking-space grid, stacked from the top edge and centred across
// the cell: the space's name (size 12), the 50 by 50 tile with corners of radius 10 in the
// colour of its kind holding the white car icon (outlined car: occupied, filled car: free),
// a gap of 4 and "Ocupado" or "Livre" (size 12). The cell with the keyboard focus gets an
// accent outline.
//
// The two icons are drawn from their SVGs once per device pixel ratio and kept; painting a
// cell only copies pixmaps.
class VagaDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int tamanhoDoTile = 50;
    static constexpr int raioDoTile = 10;
    static constexpr int tamanhoDoIcone = 30;
    static constexpr int espacoAntesDoEstado = 4;
    static constexpr int margemSuperior = 4;

    explicit VagaDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the tile of a cell with the rectangle `cell` lies.
    QRect tileRect(const QRect& cell) const;

private:
    struct Icones {
        QPixmap ocupado;
        QPixmap livre;
    };
    const Icones& icones(qreal devicePixelRatio) const;

    QFont m_fonte;
    int m_alturaDaLinha;
    mutable QHash<int, Icones> m_icones;  // by device pixel ratio x 100
};
