#pragma once

#include "app/AppRoot.h"

// The window's application root; its first screen is the login screen. It opens where it
// was when it last closed (LugarDaJanela).
class MyApp : public AppRoot {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};
