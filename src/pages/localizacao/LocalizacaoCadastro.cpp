#include "pages/localizacao/LocalizacaoCadastro.h"

#include <QLabel>
#include <QVBoxLayout>

LocalizacaoCadastro::LocalizacaoCadastro(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LocalizacaoCadastro"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("LocalizacaoCadastro"), this));
}
