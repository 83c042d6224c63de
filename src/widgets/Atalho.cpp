/*
 * Wraps each action in a check made when the keys are pressed, so a shortcut can stay registered
 * while dialogs come and go.
 */
#include "widgets/Atalho.h"

#include <QApplication>
#include <QDialog>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

QShortcut* Atalho::criar(const QKeySequence& teclas, QWidget* dono, std::function<void()> acao,
                         Qt::ShortcutContext contexto) {
    auto* atalho = new QShortcut(teclas, dono);
    atalho->setContext(contexto);
    // With dono as the connection's context, the lambda is no longer called once dono is
    // destroyed.
    QObject::connect(atalho, &QShortcut::activated, dono, [dono, acao = std::move(acao)] {
        if (!dialogoAberto(dono)) {
            acao();
        }
    });
    return atalho;
}

bool Atalho::dialogoAberto(const QWidget* widget) {
    if (QApplication::activeModalWidget()) {
        return true;
    }
    // Dialogs that are layers inside the window are found among its descendants; hidden ones do
    // not count.
    const QList<QDialog*> dialogos = widget->window()->findChildren<QDialog*>();
    return std::any_of(dialogos.begin(), dialogos.end(), [](const QDialog* d) { return d->isVisible(); });
}

QString Atalho::texto(const QKeySequence& teclas) {
    return teclas.toString(QKeySequence::NativeText);
}
