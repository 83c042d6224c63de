#include "app/MessageBar.h"

#include "app/AppRoot.h"
#include "app/MessageBarAccessible.h"

#include <QAccessible>
#include <QTimer>

int MessageBar::durationMs = 4000;

MessageBar::MessageBar(QWidget* parent) : QLabel(parent), m_timer(new QTimer(this)) {
    MessageBarAccessible::install();
    setObjectName(QStringLiteral("messageBar"));
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    // Assistive tools read the message from the bar's interface (MessageBarAccessible) when it
    // is shown. A label without an accessible name of its own also reports each new text as a
    // change of name, a second event for the same message: with this name (never read) it
    // does not.
    setAccessibleName(QStringLiteral("Mensagem"));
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
    // Each message appears to assistive tools as a notification being shown, with the message
    // as its name, a queued one too: a bar that still shows is hidden and shown again before
    // anything is painted, so the screen does not change.
    if (m_showing) {
        QLabel::hide();
    }
    m_showing = true;
    setText(m_queue.takeFirst());
    place();
    QLabel::show();
    raise();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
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
