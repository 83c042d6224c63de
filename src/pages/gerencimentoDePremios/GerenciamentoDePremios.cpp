/*
 * Places an AppRoot without margins over the whole widget and gives it a function that builds its
 * HomeGerenciamentoDePremios.
 */
#include "pages/gerencimentoDePremios/GerenciamentoDePremios.h"

#include "app/AppRoot.h"
#include "pages/gerencimentoDePremios/HomeGerenciamentoDePremios.h"

#include <QVBoxLayout>

GerenciamentoDePremios::GerenciamentoDePremios(QWidget* parent)
    : QWidget(parent), m_root(new AppRoot([] { return new HomeGerenciamentoDePremios; }, this)) {
    setObjectName(QStringLiteral("GerenciamentoDePremios"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    // Focus given to this wrapper passes on to the inner root.
    setFocusProxy(m_root);
}
