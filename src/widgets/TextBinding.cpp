/*
 * Copies the value's text into the input, then passes later changes both ways through signals.
 */
#include "widgets/TextBinding.h"

#include "app/EditableText.h"

#include <QLineEdit>

void TextBinding::bind(QLineEdit* input, EditableText* value) {
    input->setText(value->text());
    QObject::connect(input, &QLineEdit::textChanged, value,
                     [value](const QString& text) { value->setText(text); });
    QObject::connect(value, &EditableText::textChanged, input, [input](const QString& text) {
        // Setting equal text again would move the cursor to the end while the user types.
        if (input->text() != text) {
            input->setText(text);
        }
    });
}
