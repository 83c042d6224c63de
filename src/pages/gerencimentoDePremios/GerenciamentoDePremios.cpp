#include "pages/gerencimentoDePremios/GerenciamentoDePremios.h"

#include <QLabel>
#include <QVBoxLayout>

GerenciamentoDePremios::GerenciamentoDePremios(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("GerenciamentoDePremios"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("GerenciamentoDePremios"), this));
}
