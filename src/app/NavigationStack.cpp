#include "app/NavigationStack.h"

NavigationStack::NavigationStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigationStack"));
}

void NavigationStack::push(QWidget* screen) {
    addWidget(screen);
    setCurrentWidget(screen);
    // Keyboard users land on the new screen's first control.
    if (isVisible()) {
        screen->setFocus(Qt::OtherFocusReason);
        if (QWidget* next = screen->nextInFocusChain(); next && screen->isAncestorOf(next)) {
            next->setFocus(Qt::TabFocusReason);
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
