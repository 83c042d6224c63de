#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The top bar of the administrator screens: 56 high on the accent colour, the white menu
// button at the left, the white title (size 20) and, at the right end, the brand mark
// "TU" (white, 20) + "VIRA" (18, bold).
class AppBarPersonalizado : public QWidget {
    Q_OBJECT
public:
    explicit AppBarPersonalizado(const QString& titulo, QWidget* parent = nullptr);

    QString titulo() const;
    QToolButton* menuButton() const { return m_menuButton; }

    static constexpr int barHeight = 56;

Q_SIGNALS:
    void menuRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* m_menuButton;
    QLabel* m_title;
};
