#include "app/AppRoot.h"

#include "app/MessageBar.h"
#include "app/NavigationStack.h"

#include <QVBoxLayout>

AppRoot::AppRoot(const std::function<QWidget*()>& firstScreen, QWidget* parent)
    : QWidget(parent), m_stack(new NavigationStack(this)), m_messageBar(nullptr) {
    setObjectName(QStringLiteral("appRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
    m_messageBar = new MessageBar(this);
    m_stack->push(firstScreen());
}

AppRoot* AppRoot::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<AppRoot*>(const_cast<QWidget*>(w))) {
            return root;
        }
    }
    return nullptr;
}

void AppRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_messageBar->place();
}
