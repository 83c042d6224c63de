#pragma once

#include <QColor>
#include <QLabel>
#include <QList>

// A line of text made of coloured runs that reacts as a whole: a click anywhere on it, or
// Enter or Space while it has the focus, emits clicked().
class TextoClicavel : public QLabel {
    Q_OBJECT
public:
    struct Trecho {
        QString texto;
        QColor cor;
    };

    explicit TextoClicavel(const QList<Trecho>& trechos, QWidget* parent = nullptr);

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
