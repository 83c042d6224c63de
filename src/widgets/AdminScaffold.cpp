/*
 * Stacks an app bar above one replaceable content widget, with a side menu kept outside the layout
 * and opened from the bar.
 */
#include "widgets/AdminScaffold.h"

#include "widgets/AppBarPersonalizado.h"

#include <QVBoxLayout>

AdminScaffold::AdminScaffold(const QString& titulo, QList<MenuLateral::Entry> entries, QWidget* parent)
    : QWidget(parent), m_appBar(new AppBarPersonalizado(titulo, this)), m_menu(nullptr) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    m_menu = new MenuLateral(std::move(entries), this);
    connect(m_appBar, &AppBarPersonalizado::menuRequested, m_menu, &MenuLateral::open);
}

void AdminScaffold::setContent(QWidget* content) {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Item 0 is the app bar and stays; deleting a layout item does not delete its widget, so both
    // are deleted.
    while (layout->count() > 1) {
        QLayoutItem* item = layout->takeAt(1);
        delete item->widget();
        delete item;
    }
    content->setParent(this);
    layout->addWidget(content, 1);
    // A newly parented child is stacked on top of its siblings and would cover the menu.
    m_menu->raise();
}
