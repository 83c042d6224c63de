#pragma once

#include <QWidget>

// Placeholder screen until the real one lands.
class GerenciamentoDeReserva : public QWidget {
    Q_OBJECT
public:
    explicit GerenciamentoDeReserva(QWidget* parent = nullptr);
};
