#include "widgets/VagaMarcasDelegate.h"

#include "app/Theme.h"
#include "models/VagasModel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor corDaSelecao(0xE0, 0xF2, 0xF1);
const QColor corDaMarca(0x8A, 0x4B, 0x00);    // dark amber, readable on white
const QColor corDaRecusa(0xB0, 0x00, 0x20);   // dark red, readable on white
constexpr int ladoDaDobra = 16;

}  // namespace

VagaMarcasDelegate::VagaMarcasDelegate(QObject* parent) : VagaDelegate(parent) {}

void VagaMarcasDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect cell = option.rect;
    const bool selecionada = option.state & QStyle::State_Selected;
    if (selecionada) {
        painter->fillRect(cell.adjusted(1, 1, -1, -1), corDaSelecao);
    }
    VagaDelegate::paint(painter, option, index);

    const bool pendente = index.data(VagasModel::PendenteRole).toBool();
    if (!selecionada && !pendente) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (selecionada) {
        painter->setPen(QPen(Theme::accent().darker(160), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(cell).adjusted(3, 3, -3, -3), 6, 6);
        // A check mark in a small disc, bottom left (the name line stays readable).
        const QRectF disco(cell.left() + 7, cell.bottom() - 22, 16, 16);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::accent().darker(160));
        painter->drawEllipse(disco);
        QPainterPath visto;
        visto.moveTo(disco.left() + 4, disco.center().y());
        visto.lineTo(disco.left() + 7, disco.bottom() - 4.5);
        visto.lineTo(disco.right() - 3.5, disco.top() + 4.5);
        painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(visto);
    }
    if (pendente) {
        // A folded corner, top right; a refused edit in red, with its word.
        const bool recusada = !index.data(VagasModel::RecusaRole).toString().isNull();
        const QColor cor = recusada ? corDaRecusa : corDaMarca;
        QPainterPath dobra;
        dobra.moveTo(cell.right() - ladoDaDobra - 2, cell.top() + 2);
        dobra.lineTo(cell.right() - 2, cell.top() + 2);
        dobra.lineTo(cell.right() - 2, cell.top() + 2 + ladoDaDobra);
        dobra.closeSubpath();
        painter->setPen(Qt::NoPen);
        painter->setBrush(cor);
        painter->drawPath(dobra);
        QFont fonte = painter->font();
        fonte.setPixelSize(11);
        fonte.setItalic(true);
        fonte.setBold(true);
        painter->setFont(fonte);
        painter->setPen(cor);
        const QRect tile = tileRect(cell);
        const int topo = tile.bottom() + 1 + espacoAntesDoEstado + 16;
        painter->drawText(QRect(cell.left() + 2, topo, cell.width() - 4, 14), Qt::AlignHCenter | Qt::AlignTop,
                          recusada ? QStringLiteral("recusada") : QStringLiteral("pendente"));
    }
    painter->restore();
}
