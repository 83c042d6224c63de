#include "pages/gerenciamentoDeReservas/GerenciamentoDeReserva.h"

#include <QLabel>
#include <QVBoxLayout>

GerenciamentoDeReserva::GerenciamentoDeReserva(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GerenciamentoDeReserva"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("GerenciamentoDeReserva"), this));
}
