#include "widgets/CaixaDeTextoPersonalizado.h"

#include "app/Theme.h"
#include "widgets/TextBinding.h"

#include <QEvent>
#include <QPalette>

CaixaDeTextoPersonalizado::CaixaDeTextoPersonalizado(const QString& hint, EditableText* value,
                                                     bool obscured, QWidget* parent)
    : QLineEdit(parent) {
    setPlaceholderText(hint);
    setAccessibleName(hint);
    setFixedWidth(350);
    // 8226 is "•": every hidden character shows as one bullet. The colours come from the
    // palette: a style sheet "color" would turn the hint into half-transparent black.
    setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid %1; border-radius: 15px; padding: 10px 14px;"
                                 " background: white; font-size: 15px; lineedit-password-character: 8226; }")
                      .arg(Theme::accentCss()));
    // Inside a parent that has a style sheet of its own, the box keeps the parent's style
    // object and never re-reads the password character; polish and re-read it now.
    ensurePolished();
    QEvent styleChange(QEvent::StyleChange);
    changeEvent(&styleChange);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::PlaceholderText, Qt::black);
    setPalette(palette);
    TextBinding::bind(this, value);
    setObscured(obscured);
}

void CaixaDeTextoPersonalizado::setObscured(bool obscured) {
    setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}
