#include "widgets/LinhaDeBotoes.h"

#include <QEvent>
#include <QLayout>

LinhaDeBotoes::LinhaDeBotoes(int espacamento, QWidget* parent) : QDialogButtonBox(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("linhaDeBotoes"));
    // 3 is QDialogButtonBox::GnomeLayout: a stretch, then the RejectRole buttons, then the
    // AcceptRole one.
    setStyleSheet(QStringLiteral("QDialogButtonBox { button-layout: 3; }"));
    // Inside a parent that has a style sheet of its own, the box keeps the parent's style
    // object and reads its order again only at a style change: polish it and send one now.
    ensurePolished();
    QEvent styleChange(QEvent::StyleChange);
    changeEvent(&styleChange);
    layout()->setSpacing(espacamento);
}
