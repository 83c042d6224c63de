/*
 * Adds each screen on top of a stacked widget, moves the keyboard focus into it when the stack is
 * visible, and then announces it with pushed().
 */
#include "app/NavigationStack.h"

NavigationStack::NavigationStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigationStack"));
}

void NavigationStack::push(QWidget* screen) {
    addWidget(screen);
    setCurrentWidget(screen);
    // Keyboard users land on the new screen's first control that takes Tab (or on the
    // control the screen chose itself).
    if (isVisible()) {
        QWidget* target = nullptr;
        if (QWidget* chosen = screen->focusWidget(); chosen && chosen->isVisibleTo(screen)) {
            target = chosen;
        }
        // The focus chain is a ring that also passes through widgets outside this screen, so
        // others are skipped and the walk ends on returning to `screen`.
        for (QWidget* w = screen->nextInFocusChain(); !target && w && w != screen; w = w->nextInFocusChain()) {
            if (screen->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
                w->isVisibleTo(screen)) {
                target = w;
            }
        }
        if (target) {
            target->setFocus(Qt::TabFocusReason);
        } else {
            // With no control to take it, the screen itself is given the focus, so that it does
            // not stay on the screen beneath.
            screen->setFocus(Qt::OtherFocusReason);
        }
    }
    Q_EMIT pushed(screen);
}

NavigationStack* NavigationStack::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<NavigationStack*>(w)) {
            return stack;
        }
    }
    return nullptr;
}
