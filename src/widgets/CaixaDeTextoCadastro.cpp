/*
 * Wraps a borderless line edit in a frame that draws the border, and ties the input's text to the
 * caller's EditableText. All the set-up happens in the constructor.
 */
#include "widgets/CaixaDeTextoCadastro.h"

#include "app/Theme.h"
#include "widgets/TextBinding.h"

#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

CaixaDeTextoCadastro::CaixaDeTextoCadastro(const QString& hint, EditableText* value, bool obscured,
                                           QWidget* parent)
    : QFrame(parent), m_input(new QLineEdit(this)) {
    setObjectName(QStringLiteral("caixaDeTextoCadastro"));
    setFixedSize(315, 50);
    setStyleSheet(QStringLiteral(
        "QFrame#caixaDeTextoCadastro { border: 1px solid #BDBDBD; border-radius: 15px; background: white; }"
        "QLineEdit { border: none; background: transparent; font-size: 14px;"
        " lineedit-password-character: 8226; }"));
    auto* layout = new QVBoxLayout(this);
    // Margins of 8 above and below leave 34 of the 50 height for the input.
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_input, 0, Qt::AlignVCenter);
    m_input->setPlaceholderText(hint);
    // The colours come from the palette: a style sheet "color" would make the hint
    // half-transparent black (4.0:1 on white).
    m_input->ensurePolished();
    // Read after polishing, so that applying the style sheet later does not overwrite the two
    // colours set here.
    QPalette palette = m_input->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::PlaceholderText, Theme::hint());
    m_input->setPalette(palette);
    m_input->setAccessibleName(hint);
    m_input->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // Giving focus to the box puts the cursor in the input, so callers can treat the box as the
    // field itself.
    setFocusProxy(m_input);
    TextBinding::bind(m_input, value);
}
