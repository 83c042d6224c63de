#include "pages/login/Login.h"

#include <QLabel>
#include <QVBoxLayout>

Login::Login(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Login"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Login"), this));
}
