#include "app/MessageBar.h"

#include "app/AppRoot.h"

#include <QAccessible>
#include <QTimer>

int MessageBar::durationMs = 4000;

MessageBar::MessageBar(QWidget* parent) : QLabel(parent), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("messageBar"));
    setAccessibleName(QStringLiteral("Mensagem"));
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MessageBar::next);
    hide();
}

void MessageBar::show(const QString& message) {
    m_queue.append(message);
    if (!m_showing) {
        next();
    }
}

void MessageBar::next() {
    if (m_queue.isEmpty()) {
        m_showing = false;
        clear();
        QLabel::hide();
        return;
    }
    if (styleSheet().isEmpty()) {
        // Styled on its first message, not while the window opens.
        setStyleSheet(QStringLiteral(
            "QLabel#messageBar { background: #323232; color: white; padding: 14px 16px; font-size: 14px; }"));
    }
    m_showing = true;
    setText(m_queue.takeFirst());
    place();
    QLabel::show();
    raise();
    QAccessibleEvent event(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    m_timer->start(durationMs);
    Q_EMIT shown(text());
}

void MessageBar::place() {
    // A hidden bar is placed when it next shows: measuring it would polish it and load its
    // font, which the window does not need for its first paint.
    if (!parentWidget() || !m_showing) {
        return;
    }
    const int height = sizeHint().height();
    setGeometry(0, parentWidget()->height() - height, parentWidget()->width(), height);
}

MessageBar* MessageBar::of(const QWidget* widget) {
    AppRoot* root = AppRoot::of(widget);
    return root ? root->messageBar() : nullptr;
}
