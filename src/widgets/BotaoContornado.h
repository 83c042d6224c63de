#pragma once

#include <QPushButton>

// The outlined button of the form cards: 315 by 40, white, its text in the accent colour,
// a 2-wide accent border with corners of radius 15. Enter and Space press it when focused.
class BotaoContornado : public QPushButton {
    Q_OBJECT
public:
    explicit BotaoContornado(const QString& texto, QWidget* parent = nullptr);
};
