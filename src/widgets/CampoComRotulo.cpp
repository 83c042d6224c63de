/*
 * Draws an input in three layers: the white box with its outline, the text and cursor painted by
 * QLineEdit, and the label on top. Focus and text alone decide where the label stands, so a change
 * in either repaints the whole widget. The outline, the text margins and the label share the same
 * constants, which keeps them aligned.
 */
#include "widgets/CampoComRotulo.h"

#include "app/Theme.h"
#include "widgets/TextBinding.h"

#include <QPainter>

namespace {

constexpr int alturaTotal = 58;
constexpr int topoContorno = 8;  // room above the outline for the floating label
constexpr int margemTexto = 12;

}  // namespace

CampoComRotulo::CampoComRotulo(const QString& rotulo, EditableText* value, QWidget* parent)
    : QLineEdit(parent), m_rotulo(rotulo) {
    setAccessibleName(rotulo);
    setFrame(false);
    // The outline and the label are painted here; the line edit itself draws only the text.
    setStyleSheet(QStringLiteral(
        "QLineEdit { border: none; background: transparent; color: black; font-size: 15px; }"));
    // The top margin equals the room kept above the outline, so the text is centred in the
    // outlined box and not in the whole widget.
    setTextMargins(margemTexto, topoContorno, margemTexto, 0);
    setFixedHeight(alturaTotal);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TextBinding::bind(this, value);
    // The first character typed or the last one deleted moves the label, which lies outside the
    // text area that QLineEdit refreshes by itself.
    connect(this, &QLineEdit::textChanged, this, [this] { update(); });
}

bool CampoComRotulo::rotuloFlutuando() const {
    return hasFocus() || !text().isEmpty();
}

QSize CampoComRotulo::sizeHint() const {
    return {200, alturaTotal};
}

QSize CampoComRotulo::minimumSizeHint() const {
    return {80, alturaTotal};
}

QRectF CampoComRotulo::contorno() const {
    // At a height of 58 the outline runs from y = 8 to y = 57. The inset of 1 on the other sides
    // leaves room for half of the 2-wide focus pen.
    return QRectF(rect()).adjusted(1, topoContorno, -1, -1);
}

QFont CampoComRotulo::fonteFlutuante() const {
    QFont pequena = font();
    pequena.setPixelSize(12);
    return pequena;
}

void CampoComRotulo::paintEvent(QPaintEvent* event) {
    const bool foco = hasFocus();
    const QColor corContorno = foco ? Theme::focusRing() : Theme::hint();
    {
        // This painter lives in its own block because it must end before QLineEdit::paintEvent
        // opens another one on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(corContorno, foco ? 2.0 : 1.0));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(contorno(), 4, 4);
    }

    QLineEdit::paintEvent(event);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF caixa = contorno();
    if (rotuloFlutuando()) {
        painter.setFont(fonteFlutuante());
        const QFontMetricsF medidas(painter.font());
        // The area is centred on the outline's top edge and has 4 spare on each side of the text:
        // it starts at 1 + 12 - 4 = 9, so the label starts at about 13, in line with the typed
        // text.
        const QRectF area(caixa.left() + margemTexto - 4, caixa.top() - medidas.height() / 2,
                          medidas.horizontalAdvance(m_rotulo) + 8, medidas.height());
        // The label interrupts the outline.
        painter.fillRect(area, Qt::white);
        painter.setPen(foco ? Theme::focusRing() : QColor(0x61, 0x61, 0x61));
        painter.drawText(area, Qt::AlignCenter, m_rotulo);
    } else {
        painter.setFont(font());
        painter.setPen(QColor(0x61, 0x61, 0x61));
        // The resting label stands where the typed text will appear.
        const QRectF area = caixa.adjusted(margemTexto, 0, -margemTexto, 0);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, m_rotulo);
    }
}

void CampoComRotulo::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    update();
}

void CampoComRotulo::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    update();
}
