/*
 * Presents the label to assistive tools as a link and turns their press action into a queued
 * `clicked`. `install` registers the factory that Qt calls to create this interface, and the
 * label's constructor calls it.
 */
#include "widgets/TextoClicavelAccessible.h"

#include "widgets/TextoClicavel.h"

#include <QMetaObject>
#include <QPointer>

namespace {

// Returning null leaves other classes to the remaining factories.
QAccessibleInterface* criar(const QString& className, QObject* object) {
    if (className == QLatin1String("TextoClicavel")) {
        if (auto* texto = qobject_cast<TextoClicavel*>(object)) {
            return new TextoClicavelAccessible(texto);
        }
    }
    return nullptr;
}

}  // namespace

TextoClicavelAccessible::TextoClicavelAccessible(TextoClicavel* texto) : QAccessibleWidget(texto, QAccessible::Link) {}

QAccessible::State TextoClicavelAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = true;
    return s;
}

QStringList TextoClicavelAccessible::actionNames() const {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void TextoClicavelAccessible::doAction(const QString& actionName) {
    if (actionName != pressAction()) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // After the caller's request has returned, as a click would: the click may open another
    // screen, which must not happen inside an assistive tool's call.
    QPointer<TextoClicavel> texto(static_cast<TextoClicavel*>(widget()));
    // The label may be destroyed or disabled before the queued call runs, hence the QPointer and
    // the second look at its state.
    QMetaObject::invokeMethod(
        texto,
        [texto] {
            if (texto && texto->isEnabled()) {
                Q_EMIT texto->clicked();
            }
        },
        Qt::QueuedConnection);
}

void TextoClicavelAccessible::install() {
    // A local static is initialised once, so the factory is not registered again for each label.
    static const bool instalado = [] {
        QAccessible::installFactory(criar);
        return true;
    }();
    Q_UNUSED(instalado);
}
