/*
 * Animates an arc from a single step counter. A timer advances the counter while the widget is
 * shown, and paintEvent derives both the arc's start and its length from it. Hiding stops the
 * timer but keeps the counter, so the arc resumes where it left off.
 */
#include "widgets/CircularProgress.h"

#include <QPainter>
#include <QPen>
#include <QTimer>

#include <cmath>

namespace {
constexpr int frameMs = 16;
constexpr int framesPerTurn = 80;   // one turn of the arc in about 1.3 s
// 90 frames of 16 ms make about 1.4 s. As this differs from the turn's length, the arc is longest
// at a different angle each time.
constexpr int framesPerBreath = 90; // the arc grows and shrinks between these spans
constexpr int minSpanDeg = 30;
constexpr int maxSpanDeg = 270;
}  // namespace

CircularProgress::CircularProgress(const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent), m_color(color), m_diameter(diameter), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("circularProgress"));
    setAccessibleName(QStringLiteral("Carregando"));
    // Clicks pass through to whatever lies under the indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(diameter, diameter);
    m_timer->setInterval(frameMs);
    connect(m_timer, &QTimer::timeout, this, &CircularProgress::advance);
}

void CircularProgress::setColor(const QColor& color) {
    m_color = color;
    update();
}

void CircularProgress::setLineWidth(qreal width) {
    m_lineWidth = width;
    update();
}

bool CircularProgress::isSpinning() const {
    return m_timer->isActive();
}

QSize CircularProgress::sizeHint() const {
    return {m_diameter, m_diameter};
}

void CircularProgress::advance() {
    // Wraps at 80 * 90 = 7200, a multiple of both periods, so neither the turn nor the span jumps
    // when the counter returns to 0.
    m_step = (m_step + 1) % (framesPerTurn * framesPerBreath);
    update();
}

void CircularProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer->start();
}

void CircularProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer->stop();
}

void CircularProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);

    // Half the pen lies outside its path, so the circle shrinks by that much plus 0.5 for the
    // smoothed edge: 2 for a line width of 3.
    const qreal inset = m_lineWidth / 2.0 + 0.5;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Runs smoothly from 0 to 1 and back: step 0 gives a span of 30 degrees, step 45 gives 270,
    // and step 90 is back at 30.
    const double breath = 0.5 - 0.5 * std::cos(2.0 * M_PI * (m_step % framesPerBreath) / framesPerBreath);
    const int spanDeg = minSpanDeg + static_cast<int>(breath * (maxSpanDeg - minSpanDeg));
    // Starts at the top (90 degrees) and falls as the steps advance: step 20 gives 90 - 90 = 0,
    // the right-hand side. Multiplying before dividing keeps the integer division from losing the
    // angle.
    const int startDeg = 90 - (m_step % framesPerTurn) * 360 / framesPerTurn;
    // QPainter angles are in 1/16 degree, counter-clockwise; the arc turns clockwise.
    painter.drawArc(circle, startDeg * 16, -spanDeg * 16);
}
