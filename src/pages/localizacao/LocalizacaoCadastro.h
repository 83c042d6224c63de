#pragma once

#include <QWidget>

// Placeholder screen until the real one lands.
class LocalizacaoCadastro : public QWidget {
    Q_OBJECT
public:
    explicit LocalizacaoCadastro(QWidget* parent = nullptr);
};
