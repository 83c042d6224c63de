/*
 * Builds a two-button message box, opens it without waiting and runs the callback if the
 * confirming button is clicked. `parent` must not be null, and the returned pointer is good only
 * until the box closes.
 */
#include "widgets/Pergunta.h"

#include <QPushButton>

QMessageBox* Pergunta::abrir(QWidget* parent, QMessageBox::Icon icone, const QString& titulo, const QString& texto,
                             const QString& nome, const Botao& confirmar, const Botao& manter,
                             std::function<void()> onConfirmar) {
    auto* pergunta = new QMessageBox(icone, titulo, texto, QMessageBox::NoButton, parent->window());
    pergunta->setObjectName(nome);
    QPushButton* sim = pergunta->addButton(confirmar.texto, QMessageBox::DestructiveRole);
    sim->setObjectName(confirmar.nome);
    QPushButton* nao = pergunta->addButton(manter.texto, QMessageBox::RejectRole);
    nao->setObjectName(manter.nome);
    pergunta->setDefaultButton(nao);
    pergunta->setEscapeButton(nao);
    pergunta->setAttribute(Qt::WA_DeleteOnClose);
    // Using `parent` as the connection's context is what drops the callback if `parent` is
    // destroyed first. The other button closes the box without running anything.
    QObject::connect(pergunta, &QMessageBox::buttonClicked, parent,
                     [sim, onConfirmar = std::move(onConfirmar)](QAbstractButton* botao) {
                         if (botao == sim && onConfirmar) {
                             onConfirmar();
                         }
                     });
    pergunta->open();
    return pergunta;
}
