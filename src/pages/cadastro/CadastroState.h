#pragma once

#include <QObject>

class EditableText;

// The state of the sign-up form: six texts that only the form's inputs read. Nothing is
// validated, compared, stored or sent.
class CadastroState : public QObject {
    Q_OBJECT
public:
    explicit CadastroState(QObject* parent = nullptr);

    EditableText* const nomeInput;
    EditableText* const sobrenomeInput;
    EditableText* const idGestorInput;
    EditableText* const emailInput;
    EditableText* const senhaInput;
    EditableText* const confirmarSenhaInput;
};
