#pragma once

#include <QWidget>

// Placeholder screen until the real one lands.
class Login : public QWidget {
    Q_OBJECT
public:
    explicit Login(QWidget* parent = nullptr);
};
