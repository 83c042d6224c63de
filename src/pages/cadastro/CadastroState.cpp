/*
 * Creates the six texts with the state as their parent; the pointers are const, so none can be
 * replaced later.
 */
#include "pages/cadastro/CadastroState.h"

#include "app/EditableText.h"

CadastroState::CadastroState(QObject* parent)
    : QObject(parent),
      nomeInput(new EditableText(this)),
      sobrenomeInput(new EditableText(this)),
      idGestorInput(new EditableText(this)),
      emailInput(new EditableText(this)),
      senhaInput(new EditableText(this)),
      confirmarSenhaInput(new EditableText(this)) {}
