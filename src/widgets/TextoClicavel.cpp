/*
 * Joins the coloured runs into one rich-text label and turns a left click, Enter or Space into the
 * same `clicked` signal. Focus changes only switch the font's underline.
 */
#include "widgets/TextoClicavel.h"

#include "widgets/TextoClicavelAccessible.h"

#include <QKeyEvent>
#include <QMouseEvent>

TextoClicavel::TextoClicavel(const QList<Trecho>& trechos, QWidget* parent) : QLabel(parent) {
    TextoClicavelAccessible::install();
    QString html;
    QString plain;
    for (const Trecho& trecho : trechos) {
        // Escaping comes first, or the ampersand of each "&nbsp;" would be escaped as well. Plain
        // spaces would collapse in HTML, for instance at the edges of a run.
        html += QStringLiteral("<span style=\"color:%1;\">%2</span>")
                    .arg(trecho.cor.name(QColor::HexRgb), trecho.texto.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")));
        plain += trecho.texto;
    }
    setTextFormat(Qt::RichText);
    setText(html);
    // The label's own text is markup, so assistive tools get the plain words.
    setAccessibleName(plain.trimmed());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::StrongFocus);  // after the flags, which reset it
}

void TextoClicavel::mousePressEvent(QMouseEvent* event) {
    // Accepting the left press makes the release arrive here; other buttons pass to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void TextoClicavel::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the text before releasing cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TextoClicavel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        Q_EMIT clicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

// The focus shows as an underline, since the line has no frame of its own.
void TextoClicavel::focusInEvent(QFocusEvent* event) {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    QLabel::focusInEvent(event);
}

void TextoClicavel::focusOutEvent(QFocusEvent* event) {
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
    QLabel::focusOutEvent(event);
}
