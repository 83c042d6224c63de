#pragma once

#include <QDialogButtonBox>

// A dialog's row of buttons, at its bottom right: the button that keeps things as they are
// (RejectRole) and then the one that acts (AcceptRole), in that order on every desktop.
// On its own a QDialogButtonBox follows the desktop's order, which puts "Salvar" before
// "Cancelar" under Windows' and the offscreen platform's rules; this one keeps GNOME's.
// `espacamento` is the gap between two buttons.
class LinhaDeBotoes : public QDialogButtonBox {
    Q_OBJECT
public:
    explicit LinhaDeBotoes(int espacamento, QWidget* parent = nullptr);
};
