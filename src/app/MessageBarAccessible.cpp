#include "app/MessageBarAccessible.h"

#include "app/MessageBar.h"

namespace {

QAccessibleInterface* criar(const QString& className, QObject* object) {
    if (className == QLatin1String("MessageBar")) {
        if (auto* bar = qobject_cast<MessageBar*>(object)) {
            return new MessageBarAccessible(bar);
        }
    }
    return nullptr;
}

}  // namespace

MessageBarAccessible::MessageBarAccessible(MessageBar* bar) : QAccessibleWidget(bar, QAccessible::Notification) {}

QString MessageBarAccessible::text(QAccessible::Text t) const {
    const auto* bar = static_cast<const MessageBar*>(widget());
    switch (t) {
    case QAccessible::Name:
        return bar->current();
    case QAccessible::Description:
        // Nothing beside the message: a screen reader reads a notification's name and then
        // its description, and a word after every message is only noise.
        return QString();
    default:
        return QAccessibleWidget::text(t);
    }
}

void MessageBarAccessible::install() {
    static const bool instalado = [] {
        QAccessible::installFactory(criar);
        return true;
    }();
    Q_UNUSED(instalado);
}
