#pragma once

#include <QToolButton>

// An icon-only button that answers Enter and Return as well as Space while it has the focus.
class BotaoIcone : public QToolButton {
    Q_OBJECT
public:
    explicit BotaoIcone(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
