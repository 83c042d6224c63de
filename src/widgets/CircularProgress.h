#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// An indeterminate circular progress indicator: an arc that turns while the widget is
// visible. It animates only while shown, so a hidden indicator costs nothing.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgress(const QColor& color, int diameter = 24, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void setLineWidth(qreal width);

    bool isSpinning() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();

    QColor m_color;
    int m_diameter;
    qreal m_lineWidth = 3.0;
    QTimer* m_timer;
    int m_step = 0;
};
