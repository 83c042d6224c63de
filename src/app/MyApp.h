#pragma once

#include "app/AppRoot.h"

// The window's application root; its first screen is the login screen.
class MyApp : public AppRoot {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);
};
