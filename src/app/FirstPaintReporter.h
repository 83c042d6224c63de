#pragma once

#include <QObject>

// Installed on a widget, prints "first-paint <ms since process start>" to standard output
// once that widget has been painted, then removes itself. For bench/startup, which sets
// TUVIRA_REPORT_FIRST_PAINT=1 for the program and for its minimal yardstick window alike.
class FirstPaintReporter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs a reporter on `widget` when TUVIRA_REPORT_FIRST_PAINT is 1.
    static void installIfAsked(QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
