#pragma once

class EditableText;
class QLineEdit;

// Keeps a line edit and an EditableText in step: the input starts with the value's text,
// writes every edit into it, and follows changes the state makes (such as clearing).
class TextBinding {
public:
    static void bind(QLineEdit* input, EditableText* value);
};
