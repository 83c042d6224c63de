/*
 * Hosts a navigation stack with a message bar over it, finds the root a widget belongs to, and
 * guards closing while edits are unsaved. Screens take part by name alone, through a property with
 * their count and a slot that drops their edits, so this code needs none of their types.
 */
#include "app/AppRoot.h"

#include "app/MessageBar.h"
#include "app/NavigationStack.h"
#include "core/Plural.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

AppRoot::AppRoot(const std::function<QWidget*()>& firstScreen, QWidget* parent)
    : QWidget(parent), m_stack(new NavigationStack(this)), m_messageBar(nullptr) {
    setObjectName(QStringLiteral("appRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack);
    // Kept out of the layout, so resizeEvent has to place it. Created after the stack, it lies
    // above it; created before the first screen, it already exists when that screen is built.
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

AppRoot* AppRoot::raiz(const QWidget* widget) {
    AppRoot* raiz = of(widget);
    while (raiz && raiz->parentWidget()) {
        // The search starts at the parent, because of() would return `raiz` itself.
        AppRoot* acima = of(raiz->parentWidget());
        if (!acima) {
            break;
        }
        raiz = acima;
    }
    return raiz;
}

QString AppRoot::textoDaPergunta(int quantas, const QString& pergunta) {
    return Plural::frase(quantas, QStringLiteral("Há %n alteração não salva. "),
                         QStringLiteral("Há %n alterações não salvas. ")) +
           pergunta;
}

void AppRoot::descartarAlteracoesNaoSalvas() {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->property("alteracoesPendentes").isValid()) {
            QMetaObject::invokeMethod(w, "descartarAlteracoesPendentes", Qt::DirectConnection);
        }
    }
}

int AppRoot::alteracoesNaoSalvas() const {
    int total = 0;
    for (const QWidget* w : findChildren<QWidget*>()) {
        // An invalid value means the widget has no such property, unlike a screen that reports 0.
        if (const QVariant quantas = w->property("alteracoesPendentes"); quantas.isValid()) {
            total += quantas.toInt();
        }
    }
    return total;
}

void AppRoot::closeEvent(QCloseEvent* event) {
    const int quantas = alteracoesNaoSalvas();
    if (quantas == 0) {
        QWidget::closeEvent(event);
        return;
    }
    QMessageBox pergunta(QMessageBox::Warning, QStringLiteral("Alterações não salvas"),
                         textoDaPergunta(quantas, QStringLiteral("Fechar mesmo assim?")),
                         QMessageBox::NoButton, this);
    pergunta.setObjectName(QStringLiteral("perguntaDeFechamento"));
    QPushButton* fechar = pergunta.addButton(QStringLiteral("Fechar mesmo assim"), QMessageBox::DestructiveRole);
    fechar->setObjectName(QStringLiteral("fecharMesmoAssimButton"));
    QPushButton* ficar = pergunta.addButton(QStringLiteral("Continuar editando"), QMessageBox::RejectRole);
    ficar->setObjectName(QStringLiteral("continuarEditandoButton"));
    pergunta.setDefaultButton(ficar);
    // Enter and Escape both choose to stay, so edits are lost only by a deliberate click.
    pergunta.setEscapeButton(ficar);
    // exec() blocks in its own event loop, so the signal is queued beforehand and emitted once
    // that loop runs. The guarded pointer turns null if the box is gone by then.
    const QPointer<QMessageBox> aberta(&pergunta);
    QMetaObject::invokeMethod(
        this,
        [this, aberta] {
            if (aberta) {
                Q_EMIT perguntaDeFechamento(aberta);
            }
        },
        Qt::QueuedConnection);
    pergunta.exec();
    if (pergunta.clickedButton() == fechar) {
        // Closing drops them, as the administrator chose: they are not offered again.
        descartarAlteracoesNaoSalvas();
        event->accept();
    } else {
        event->ignore();
    }
}
