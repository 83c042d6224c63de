#pragma once

#include "models/ParkingSpaceModel.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The dialog "Editar Vaga" of one space, shown over the whole window: the window dims and a
// card in the middle holds the kind list ("Electric", "Combustion", "Pcd"; the placeholder
// "Andar" when the space has another kind), the floor input, the "Ocupada" check box and
// the buttons "Cancelar" and "Salvar".
//
// The dialog works on three values copied from the space: the kind text, the floor and the
// occupancy. "Salvar" hands a new record (same id and name, the three values) to
// `onSalvar` and closes; "Cancelar", Escape and a click outside the card close it handing
// nothing. The record it was opened with is never changed.
//
// While the floor text is not a whole number (see lerAndar) "Salvar" is disabled and the
// input is marked wrong with a hint under it.
//
// It is modal within its window: the dimmed layer takes every click on the window, and Tab
// goes round the dialog's own controls.
class EditarVagaDialog : public QDialog {
    Q_OBJECT
public:
    // Opens a dialog for `vaga` over the window of `anchor`; it deletes itself once closed.
    // With `onDescartar` (a space with edits still to be saved) the dialog also offers
    // "Descartar alteração desta vaga", which calls it and closes.
    static EditarVagaDialog* abrir(QWidget* anchor, const ParkingSpaceModel& vaga,
                                   std::function<void(ParkingSpaceModel)> onSalvar,
                                   std::function<void()> onDescartar = {});

    EditarVagaDialog(ParkingSpaceModel vaga, std::function<void(ParkingSpaceModel)> onSalvar, QWidget* window,
                     std::function<void()> onDescartar = {});

    // For a space whose edits are in conflict with another person's change: a line with
    // `texto` ("conflito: na API agora ...") and the buttons "Manter minha alteração" and
    // "Usar o valor da API", each of which calls its function and closes.
    void oferecerResolucao(const QString& texto, std::function<void()> manter, std::function<void()> usarApi);

    // The floor text as a whole number (NumberText::wholeNumber): optional blanks around it,
    // an optional sign, then one or more decimal digits, within the signed 64-bit range.
    // Anything else yields nothing.
    static std::optional<qint64> lerAndar(const QString& texto);

    const ParkingSpaceModel& vaga() const { return m_vaga; }
    // The working values.
    const QString& tipoEditado() const { return m_tipo; }
    qint64 andarEditado() const { return m_andar; }
    bool ocupacaoEditada() const { return m_ocupada; }
    bool andarValido() const { return m_andarValido; }

    QFrame* cartao() const { return m_cartao; }
    QComboBox* tipo() const { return m_tipoCombo; }
    QLineEdit* andar() const { return m_andarInput; }
    QLabel* dicaDoAndar() const { return m_dica; }
    QCheckBox* ocupada() const { return m_ocupadaBox; }
    QPushButton* cancelar() const { return m_cancelar; }
    QPushButton* salvar() const { return m_salvar; }
    // Null unless the dialog was opened with `onDescartar`.
    QPushButton* descartar() const { return m_descartar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // A space of a kind that the list does not offer (neither "Electric", "Combustion" nor
    // "Pcd") travels in the save as code 2, which the API reads as "Outros": a line under the
    // kind list says so while that kind is kept.
    void avisarTipoOutros();
    void andarAlterado(const QString& texto);
    void confirmar();

    const ParkingSpaceModel m_vaga;
    std::function<void(ParkingSpaceModel)> m_onSalvar;
    QString m_tipo;
    qint64 m_andar;
    bool m_ocupada;
    bool m_andarValido = true;

    QFrame* m_cartao;
    QComboBox* m_tipoCombo;
    QLineEdit* m_andarInput;
    QLabel* m_dica;
    QCheckBox* m_ocupadaBox;
    QPushButton* m_cancelar;
    QPushButton* m_salvar;
    QPushButton* m_descartar = nullptr;
};
