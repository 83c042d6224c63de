#pragma once

#include <QWidget>

class AppRoot;

// The entry of prize management, as the side menus open it: an application root of its
// own, with its own navigation stack and message bar, whose first screen is
// HomeGerenciamentoDePremios. Screens opened from there stay on that inner stack.
class GerenciamentoDePremios : public QWidget {
    Q_OBJECT
public:
    explicit GerenciamentoDePremios(QWidget* parent = nullptr);

    AppRoot* root() const { return m_root; }

private:
    AppRoot* m_root;
};
