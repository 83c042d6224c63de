#pragma once

#include <QWidget>

// Placeholder screen until the real one lands.
class Cadastro : public QWidget {
    Q_OBJECT
public:
    explicit Cadastro(QWidget* parent = nullptr);
};
