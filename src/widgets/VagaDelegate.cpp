/*
 * Paints a cell from top to bottom: focus outline, name, coloured tile with its icon, and state.
 * The positions derive from the header's constants and the line height measured in the
 * constructor, and `tileRect` fixes the tile that the icon and the state line are placed against.
 * Icons come from a cache that `icones` fills on first use for a pixel ratio.
 */
#include "widgets/VagaDelegate.h"

#include "app/Theme.h"
#include "models/ParkingSpaceKind.h"
#include "models/VagasModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

const QString iconeOcupado = QStringLiteral(":/assets/icons/car-occupied.svg");
const QString iconeLivre = QStringLiteral(":/assets/icons/car-free.svg");

// Renders at device resolution so that the icon stays sharp: size 30 at a ratio of 1.25 gives
// 37.5, rounded up to 38 pixels a side.
QPixmap desenhar(const QString& svg, int tamanho, qreal devicePixelRatio) {
    const int pixels = static_cast<int>(std::ceil(tamanho * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    // Set only after drawing, since the painter above works in raw pixels; from here on the pixmap
    // measures about `tamanho` in logical units.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace

VagaDelegate::VagaDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    m_fonte.setPixelSize(12);
    m_alturaDaLinha = QFontMetrics(m_fonte).height();
}

// The key is an integer, 150 for a ratio of 1.5, so tiny floating-point differences share an
// entry. The reference points into the hash: use it before another call can insert.
const VagaDelegate::Icones& VagaDelegate::icones(qreal devicePixelRatio) const {
    const int chave = qRound(devicePixelRatio * 100);
    auto found = m_icones.find(chave);
    if (found == m_icones.end()) {
        found = m_icones.insert(chave, Icones{desenhar(iconeOcupado, tamanhoDoIcone, devicePixelRatio),
                                              desenhar(iconeLivre, tamanhoDoIcone, devicePixelRatio)});
    }
    return *found;
}

// In a cell 100 wide with a line height of 15, the tile starts 25 from the left and 19 from the
// top.
QRect VagaDelegate::tileRect(const QRect& cell) const {
    const int left = cell.left() + (cell.width() - tamanhoDoTile) / 2;
    const int top = cell.top() + margemSuperior + m_alturaDaLinha;
    return QRect(left, top, tamanhoDoTile, tamanhoDoTile);
}

void VagaDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QVariant tipo = index.data(VagasModel::TipoRole);
    if (!tipo.isValid()) {
        return;  // an empty cell after the last space
    }
    const QString nome = index.data(Qt::DisplayRole).toString();
    const bool ocupada = index.data(VagasModel::OcupadaRole).toBool();
    const QRect cell = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);

    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::focusRing(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(cell).adjusted(2, 2, -2, -2), 6, 6);
    }

    painter->setFont(m_fonte);
    painter->setPen(option.palette.color(QPalette::Text));
    const QFontMetrics metrics(m_fonte);
    const QRect linhaDoNome(cell.left() + 2, cell.top() + margemSuperior, cell.width() - 4, m_alturaDaLinha);
    // A name wider than its line is cut with an ellipsis, so it stays inside the cell.
    painter->drawText(linhaDoNome, Qt::AlignHCenter | Qt::AlignTop,
                      metrics.elidedText(nome, Qt::ElideRight, linhaDoNome.width()));

    const QRect tile = tileRect(cell);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(ParkingSpaceKind::argb(tipo.toString())));
    painter->drawRoundedRect(tile, raioDoTile, raioDoTile);

    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const Icones& desenhos = icones(ratio);
    const QPixmap& icone = ocupada ? desenhos.ocupado : desenhos.livre;
    // (50 - 30) / 2 leaves 10 on each side of the icon.
    const int margemDoIcone = (tamanhoDoTile - tamanhoDoIcone) / 2;
    painter->drawPixmap(QPoint(tile.left() + margemDoIcone, tile.top() + margemDoIcone), icone);

    painter->setPen(option.palette.color(QPalette::Text));
    // QRect's bottom() is the last row inside the tile, so 1 is added to reach the first row below
    // it.
    const QRect linhaDoEstado(cell.left() + 2, tile.bottom() + 1 + espacoAntesDoEstado, cell.width() - 4,
                              m_alturaDaLinha);
    painter->drawText(linhaDoEstado, Qt::AlignHCenter | Qt::AlignTop,
                      ocupada ? QStringLiteral("Ocupado") : QStringLiteral("Livre"));
    painter->restore();
}

QSize VagaDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The view gives every cell the same square size; this is only the smallest that holds
    // the stack.
    const int altura = margemSuperior + 2 * m_alturaDaLinha + tamanhoDoTile + espacoAntesDoEstado;
    // With a line height of 15, the smallest size is 4 + 30 + 50 + 4 = 88 a side.
    return option.rect.isValid() ? option.rect.size() : QSize(altura, altura);
}
