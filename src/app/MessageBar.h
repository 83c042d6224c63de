#pragma once

#include <QLabel>
#include <QStringList>

class QTimer;

// The message bar host of an application root: a one-line text at the bottom of the window,
// shown for `durationMs`; a message requested while another shows waits and follows it.
class MessageBar : public QLabel {
    Q_OBJECT
public:
    // How long each message shows. Tests shorten it.
    static int durationMs;

    explicit MessageBar(QWidget* parent);

    void show(const QString& text);

    // The message on screen now (empty when none) and how many wait behind it.
    QString current() const { return m_showing ? text() : QString(); }
    int pending() const { return static_cast<int>(m_queue.size()); }

    // The host nearest to `widget`: the message bar of its nearest application root.
    static MessageBar* of(const QWidget* widget);

    // Keeps the bar across the bottom of its parent.
    void place();

Q_SIGNALS:
    void shown(const QString& text);

private:
    void next();

    QStringList m_queue;
    QTimer* m_timer;
    bool m_showing = false;
};
