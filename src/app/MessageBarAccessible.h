#pragma once

#include <QAccessibleWidget>

class MessageBar;

// What assistive tools see of the message bar: a notification whose name is the message on
// screen, so that a screen reader reads the message itself and not just that a bar appeared.
class MessageBarAccessible : public QAccessibleWidget {
public:
    explicit MessageBarAccessible(MessageBar* bar);

    QString text(QAccessible::Text t) const override;

    // Makes every MessageBar use this interface; once per process, later calls do nothing.
    static void install();
};
