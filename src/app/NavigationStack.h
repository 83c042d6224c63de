#pragma once

#include <QStackedWidget>

// A stack of full-window screens. Screens are only ever pushed: the one on top shows, the
// ones beneath stay alive with their state. The program never pops a screen.
class NavigationStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit NavigationStack(QWidget* parent = nullptr);

    // Takes ownership of `screen` and shows it on top.
    void push(QWidget* screen);

    QWidget* top() const { return currentWidget(); }
    int depth() const { return count(); }

    // The stack nearest to `widget`: the first NavigationStack among its ancestors.
    static NavigationStack* of(const QWidget* widget);

Q_SIGNALS:
    void pushed(QWidget* screen);
};
