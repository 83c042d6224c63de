#pragma once

#include "models/EdicaoEmLote.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Editar selecionadas": one change for every selected space. The kind ("Electric",
// "Combustion", "Pcd") and the occupancy ("Livre", "Ocupada") start on "Manter", which
// keeps each space's own value; the floor changes only when "Alterar o andar" is ticked,
// and then must be a whole number. "Aplicar" is enabled once a field changes something; it hands the change to `onAplicar` and closes;
// "Cancelar" and Escape close handing nothing.
class EditarSelecionadasDialog : public QDialog {
    Q_OBJECT
public:
    // Opens the dialog for `quantidade` spaces over `parent`'s window; it deletes itself
    // once closed.
    static EditarSelecionadasDialog* abrir(QWidget* parent, int quantidade,
                                           std::function<void(EdicaoEmLote)> onAplicar);

    EditarSelecionadasDialog(int quantidade, std::function<void(EdicaoEmLote)> onAplicar, QWidget* parent);

    // The change as the controls say now.
    EdicaoEmLote edicao() const;

    // The kinds of the selected spaces: those the kind list does not offer (neither
    // "Electric", "Combustion" nor "Pcd") travel in the save as code 2, which the API reads as
    // "Outros"; a line under the kind list says so while the kind stays on "Manter".
    void avisarTiposOutros(const QStringList& tiposDasVagas);

private:
    void atualizar();
    void confirmar();

    std::function<void(EdicaoEmLote)> m_onAplicar;
    QComboBox* m_tipo;
    QComboBox* m_ocupacao;
    QCheckBox* m_alterarAndar;
    QLineEdit* m_andar;
    QLabel* m_dica;
    QPushButton* m_cancelar;
    QPushButton* m_aplicar;
};
