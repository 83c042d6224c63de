#pragma once

#include <QLineEdit>

class EditableText;

// The outlined input of the login screen: 350 wide, natural height, a 2-wide outline in the
// accent colour with corners of radius 15, black hint and text. With `obscured` every
// character shows as "•". The text lives in the screen's EditableText.
class CaixaDeTextoPersonalizado : public QLineEdit {
    Q_OBJECT
public:
    CaixaDeTextoPersonalizado(const QString& hint, EditableText* value, bool obscured,
                              QWidget* parent = nullptr);

    void setObscured(bool obscured);
    bool obscured() const { return echoMode() == QLineEdit::Password; }
};
