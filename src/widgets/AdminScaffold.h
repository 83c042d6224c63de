#pragma once

#include "widgets/MenuLateral.h"

#include <QWidget>

class AppBarPersonalizado;

// The frame of the administrator screens: the top bar across the full width, the screen's
// content below it, and the side menu that slides over both from the left.
class AdminScaffold : public QWidget {
    Q_OBJECT
public:
    AdminScaffold(const QString& titulo, QList<MenuLateral::Entry> entries, QWidget* parent = nullptr);

    // Takes ownership of `content` and shows it under the top bar.
    void setContent(QWidget* content);

    AppBarPersonalizado* appBar() const { return m_appBar; }
    MenuLateral* menu() const { return m_menu; }

private:
    AppBarPersonalizado* m_appBar;
    MenuLateral* m_menu;
};
