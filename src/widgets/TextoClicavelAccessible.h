#pragma once

#include <QAccessibleWidget>

class TextoClicavel;

// What assistive tools see of a clickable line: a link named after its text whose press
// action does what a click does.
class TextoClicavelAccessible : public QAccessibleWidget {
public:
    explicit TextoClicavelAccessible(TextoClicavel* texto);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Makes every TextoClicavel use this interface; once per process, later calls do nothing.
    static void install();
};
