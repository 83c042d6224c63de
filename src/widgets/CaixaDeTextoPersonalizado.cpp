#include "widgets/CaixaDeTextoPersonalizado.h"

#include "widgets/TextBinding.h"

#include <QPalette>

CaixaDeTextoPersonalizado::CaixaDeTextoPersonalizado(const QString& hint, EditableText* value,
                                                     bool obscured, QWidget* parent)
    : QLineEdit(parent) {
    setPlaceholderText(hint);
    setAccessibleName(hint);
    setFixedWidth(350);
    // 8226 is "•": every hidden character shows as one bullet.
    setStyleSheet(QStringLiteral(
        "QLineEdit { border: 2px solid #8DCBC8; border-radius: 15px; padding: 10px 14px;"
        " color: black; background: white; font-size: 15px; lineedit-password-character: 8226; }"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::PlaceholderText, Qt::black);
    setPalette(palette);
    TextBinding::bind(this, value);
    setObscured(obscured);
}

void CaixaDeTextoPersonalizado::setObscured(bool obscured) {
    setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
}
