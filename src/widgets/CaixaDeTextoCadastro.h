#pragma once

#include <QFrame>

class EditableText;
class QLineEdit;

// The bordered input of the sign-up and registration forms: a 315 by 50 box with a thin grey
// border and corners of radius 15, holding a borderless single-line input with an inner
// margin of 8. With `obscured` every character shows as "•".
class CaixaDeTextoCadastro : public QFrame {
    Q_OBJECT
public:
    CaixaDeTextoCadastro(const QString& hint, EditableText* value, bool obscured = false,
                         QWidget* parent = nullptr);

    QLineEdit* input() const { return m_input; }

private:
    QLineEdit* m_input;
};
