#pragma once

#include "arquivos/ImportacaoDeVagas.h"

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;

// "Importar planilha": what an imported file would do, before anything changes. A line of
// counts ("3 vagas mudam, 1 linha sem mudança, 2 recusadas"), then the refused rows with
// their reasons and the ignored name changes, one per line (the texts that the import kept,
// then how many more there are).
// "Aplicar" hands the edits to `onAplicar` and closes; it is off when nothing would change.
// "Cancelar" and Escape close handing nothing. For a file refused as a whole the dialog
// shows why, and has only "Fechar".
class PreviaDeImportacaoDialog : public QDialog {
    Q_OBJECT
public:
    using OnAplicar = std::function<void(const QList<ParkingSpaceModel>& edicoes)>;

    // Opens the dialog over `parent`'s window; it deletes itself once closed.
    static PreviaDeImportacaoDialog* abrir(QWidget* parent, const ImportacaoDeVagas::Resultado& resultado,
                                           OnAplicar onAplicar);

    PreviaDeImportacaoDialog(const ImportacaoDeVagas::Resultado& resultado, OnAplicar onAplicar,
                             QWidget* parent);

    // "N vagas mudam, M linhas sem mudança, K recusadas", each count in its right number.
    static QString resumo(const ImportacaoDeVagas::Resultado& resultado);

private:
    void mostrarResumo(const QString& texto);
    void listarDetalhes(const ImportacaoDeVagas::Resultado& resultado);
    QDialogButtonBox* criarBotoes(bool lido);
    void aplicar();

    QList<ParkingSpaceModel> m_edicoes;
    OnAplicar m_onAplicar;
    QLabel* m_resumo;
    QListWidget* m_detalhes;
    QPushButton* m_cancelar;
    QPushButton* m_aplicar;
};
