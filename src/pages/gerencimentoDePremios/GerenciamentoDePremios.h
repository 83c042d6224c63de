#pragma once

#include <QWidget>

// Placeholder screen until the real one lands.
class GerenciamentoDePremios : public QWidget {
    Q_OBJECT
public:
    explicit GerenciamentoDePremios(QWidget* parent = nullptr);
};
