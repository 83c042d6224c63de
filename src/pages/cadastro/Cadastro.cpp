#include "pages/cadastro/Cadastro.h"

#include <QLabel>
#include <QVBoxLayout>

Cadastro::Cadastro(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Cadastro"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Cadastro"), this));
}
