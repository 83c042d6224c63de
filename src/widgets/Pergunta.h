#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// A question before an action that loses work, over `parent`'s window without blocking it:
// the action's button and the button that keeps things as they are, which is the default and
// answers Escape. `onConfirmar` runs (while `parent` exists) when the action's button is
// chosen. The box deletes itself once closed.
class Pergunta {
public:
    struct Botao {
        QString texto;
        QString nome;  // objectName
    };

    static QMessageBox* abrir(QWidget* parent, QMessageBox::Icon icone, const QString& titulo, const QString& texto,
                              const QString& nome, const Botao& confirmar, const Botao& manter,
                              std::function<void()> onConfirmar);
};
