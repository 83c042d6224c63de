#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

// The form card of the sign-up and location registration screens, centred in the space it
// is given: 350 by 500, white, with a 2-wide border in the accent colour. From top to
// bottom it holds the heading (accent, size 30, bold) and the rows that the screen adds,
// spread evenly over its height.
class CartaoFormulario : public QWidget {
    Q_OBJECT
public:
    explicit CartaoFormulario(const QString& titulo, QWidget* parent = nullptr);

    // A row of two half-width boxes side by side, each made 150 by 50, spread evenly.
    void addPar(QWidget* esquerda, QWidget* direita);
    // One full-width row, centred.
    void addLinha(QWidget* item);

    QFrame* cartao() const { return m_cartao; }
    QLabel* titulo() const { return m_titulo; }

    static constexpr int largura = 350;
    static constexpr int altura = 500;

private:
    QFrame* m_cartao;
    QLabel* m_titulo;
    QVBoxLayout* m_linhas;
};
