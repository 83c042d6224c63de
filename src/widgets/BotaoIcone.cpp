/*
 * Turns Return and Enter into a click() and leaves the other keys, Space included, to QToolButton.
 */
#include "widgets/BotaoIcone.h"

#include <QKeyEvent>

BotaoIcone::BotaoIcone(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void BotaoIcone::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}
