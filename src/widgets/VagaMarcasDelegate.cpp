#include "widgets/VagaMarcasDelegate.h"

#include "app/Theme.h"
#include "models/VagasModel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor corDaSelecao(0xE0, 0xF2, 0xF1);
const QColor corDaMarca(0x8A, 0x4B, 0x00);    // dark amber, readable on white
const QColor corDaRecusa(0xB0, 0x00, 0x20);   // dark red, readable on white
const QColor corDoConflito(0x6A, 0x1B, 0x9A);  // dark purple, readable on white
const QColor corDoDesconhecido(0x37, 0x47, 0x4F);  // blue grey, readable on white
const QColor corDaMudanca(0x0D, 0x47, 0xA1);   // dark blue, readable on white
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
    const bool alterada = index.data(VagasModel::AlteradaRole).toBool();
    if (!selecionada && !pendente && !alterada) {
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
    if (alterada) {
        // Changed on the API since the read before: a ring, top left.
        const QRectF anel(cell.left() + 6, cell.top() + 6, 12, 12);
        painter->setPen(QPen(corDaMudanca, 3));
        painter->setBrush(Qt::white);
        painter->drawEllipse(anel);
    }
    if (pendente) {
        // A folded corner, top right, with its word: a refused edit in red, one in conflict
        // in purple, one whose outcome is unknown in grey.
        const bool conflito = !index.data(VagasModel::ConflitoRole).toString().isNull();
        const bool desconhecido = !conflito && index.data(VagasModel::DesconhecidoRole).toBool();
        const bool recusada = !conflito && !desconhecido && !index.data(VagasModel::RecusaRole).toString().isNull();
        const QColor cor = conflito ? corDoConflito : desconhecido ? corDoDesconhecido : recusada ? corDaRecusa : corDaMarca;
        const QString palavra = conflito       ? QStringLiteral("conflito")
                                : desconhecido ? QStringLiteral("resultado desconhecido")
                                : recusada     ? QStringLiteral("recusada")
                                               : QStringLiteral("pendente");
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
        // A long word in a narrow cell gets a smaller type, not an ellipsis.
        const int largura = cell.width() - 4;
        while (fonte.pixelSize() > 8 && QFontMetrics(fonte).horizontalAdvance(palavra) > largura) {
            fonte.setPixelSize(fonte.pixelSize() - 1);
        }
        painter->setFont(fonte);
        painter->setPen(cor);
        const QRect tile = tileRect(cell);
        const int topo = tile.bottom() + 1 + espacoAntesDoEstado + 16;
        painter->drawText(QRect(cell.left() + 2, topo, largura, 14), Qt::AlignHCenter | Qt::AlignTop, palavra);
    }
    painter->restore();
}
