/*
 * Stores a text and emits textChanged only when the value differs.
 */
#include "app/EditableText.h"

EditableText::EditableText(QObject* parent) : QObject(parent) {}

void EditableText::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    m_text = text;
    Q_EMIT textChanged(m_text);
}
