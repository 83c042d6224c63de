#pragma once

#include "widgets/AdminScaffold.h"

class LocalizacaoCadastroState;

// The location registration screen "Cadastro de Localizaçâo": the form card with the six
// inputs and "Cadastrar", which sends the new location in the background and at once opens
// a reservation management screen. The outcome of the sending shows in the window's
// message bar and on the diagnostic output.
class LocalizacaoCadastro : public AdminScaffold {
    Q_OBJECT
public:
    explicit LocalizacaoCadastro(QWidget* parent = nullptr);

    LocalizacaoCadastroState* state() const { return m_state; }

private:
    void cadastrar();

    LocalizacaoCadastroState* m_state;
};
