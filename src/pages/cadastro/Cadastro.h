#pragma once

#include <QWidget>

class CadastroState;

// The sign-up form "Criar acesso": six inputs in the shared form card, "Cadastrar", which
// opens the location registration screen, and the line "Já Possui uma conta? Entre", which
// opens a new login screen. It sends nothing.
class Cadastro : public QWidget {
    Q_OBJECT
public:
    explicit Cadastro(QWidget* parent = nullptr);

    CadastroState* state() const { return m_state; }

private:
    CadastroState* m_state;
};
