#pragma once

#include "models/EdicaoEmLote.h"
#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

class DiarioDeAlteracoes;
class EnvioDeAlteracoes;
class HistoricoDeAlteracoes;
class QTimer;
class StorageService;
class VagasFiltradas;
class VagasModel;

// The reservation management screen's data and actions. Created with the screen: the token
// store from the registry, no locations, nothing chosen, isLoading true; the first load of
// the locations starts at once.
//
// The spaces of the chosen location and the pending edits live in one model (vagas()), the
// find and filter criteria in its proxy (visiveis()), and saving in the queue (envio()).
// Loads run on their own and may overlap; each one touches the state only if the state
// still exists when it ends.
//
// After a sign-in (AuthService::email), the pending edits are kept in the journal of that
// administrator against this API (DiarioDeAlteracoes) before the screen shows them: every
// change of the pending list is one write. Once the locations are loaded, edits kept by an
// earlier run are offered (recuperacaoOferecida), and nothing is written until the
// administrator answers; a journal that cannot be read or written is said on the message bar.
class GerenciamentoDeReservaState : public QObject {
    Q_OBJECT
public:
    explicit GerenciamentoDeReservaState(QObject* parent = nullptr);
    ~GerenciamentoDeReservaState() override;

    StorageService& storageService;

    // The locations offered by the drop-down list, in the order of the first load's reply;
    // only their ids and names are kept (their lists of spaces are empty).
    const QList<LocationModel>& estabelecimentos() const { return m_estabelecimentos; }
    // The chosen location: an index into estabelecimentos(), -1 while none was chosen.
    int estabelecimentoSelecionado() const { return m_estabelecimentoSelecionado; }
    bool isLoading() const { return m_isLoading; }
    // The text of the last load's failure; null while loading or after a success.
    const QString& falhaDaCarga() const { return m_falhaDaCarga; }

    // The shown location's spaces with the pending edits, and the spaces the criteria let
    // through (what the grid shows).
    VagasModel* vagas() const { return m_vagas; }
    VagasFiltradas* visiveis() const { return m_visiveis; }
    EnvioDeAlteracoes* envio() const { return m_envio; }
    // Undo and redo of the administrator's changes of the pending edits: every action below
    // that changes them is one step.
    HistoricoDeAlteracoes* historico() const { return m_historico; }

    // The pending edits, in the order in which they were made; a space may appear twice.
    const QList<ParkingSpaceModel>& vagasEditadas() const;
    int quantidadePendente() const;
    bool salvando() const;

    // The administrator chose location `index` in the drop-down list (also the one already
    // chosen): remembers it and loads the spaces again. An index outside the list changes
    // nothing.
    void selecionarEstabelecimento(int index);
    // "Tentar novamente" after a failed load: the load that failed runs again.
    void tentarNovamente();
    // "Atualizar": reads the chosen location again and shows what changed in place (see
    // VagasModel::atualizar), keeping the pending edits. Nothing while a load or another
    // read runs, or while no location is shown. An automatic read says its failure through
    // leituraAutomaticaFalhou (once, by the panel) instead of the message bar.
    void atualizar(bool automatica = false);
    bool lendo() const { return m_lendo; }
    // "Manter minha alteração" and "Usar o valor da API" for the spaces `ids` in conflict.
    void manterMinhaAlteracao(const QStringList& ids);
    void usarValorDaApi(const QStringList& ids);
    // The grid's dialog confirmed an edit.
    void editarVaga(ParkingSpaceModel vaga);
    // "Salvar Alterações".
    void salvarAlteracoes();
    // "Descartar alterações": empties the pending list without any request; the spaces show
    // what the API is known to hold. Not while a save is sending.
    void descartarAlteracoes();
    // "Descartar alteração desta vaga".
    void descartarAlteracao(const QString& id);
    // Leaving the screen for good ("Sair" confirmed): the pending edits are dropped, also
    // while a save runs (it stops before its next request), and nothing is left to undo.
    void abandonarAlteracoes();
    // One edit for the spaces `ids`: for each, in the order of the grid, the edited record
    // is queued as an edit in the dialog. Spaces no longer shown are left alone; an edit
    // that keeps every value queues nothing.
    void editarEmLote(const QStringList& ids, const EdicaoEmLote& edicao);
    // The answer to recuperacaoOferecida: "Recuperar" makes the kept edits pending again, with
    // their marks, and shows the location of the newest one when none is chosen; "Descartar"
    // drops them from the journal.
    void recuperarAlteracoes();
    void descartarAlteracoesGuardadas();
    // "Há 1 alteração não salva de 16/12/2026 14:02. Recuperar?"
    static QString textoDaRecuperacao(int quantas, const QDateTime& maisRecente);
    // The shown (filtered) spaces as a CSV file.
    QByteArray exportarCsv() const;
    // The same rows as an .xlsx workbook written to `caminho`; raises a Failure with the
    // reason when it cannot be written.
    void exportarPlanilha(const QString& caminho) const;
    // Edits read from a file, confirmed in the import's preview: queued as edits in the
    // dialog, in the file's order; nothing is sent until "Salvar Alterações".
    void aplicarImportacao(const QList<ParkingSpaceModel>& edicoes);

Q_SIGNALS:
    void estabelecimentosChanged();
    void estabelecimentoSelecionadoChanged(int index);
    void loadingChanged(bool loading);
    // A text for the message bar.
    void messageRequested(const QString& text);
    // A read again began or ended.
    void lendoChanged(bool lendo);
    // An automatic read failed with `text`; a null text when one succeeded again.
    void leituraAutomaticaFalhou(const QString& text);
    // An earlier run of this administrator against this API left `quantas` edits not saved,
    // the newest made at `maisRecente`: answered by recuperarAlteracoes() or
    // descartarAlteracoesGuardadas().
    void recuperacaoOferecida(int quantas, const QDateTime& maisRecente);

private:
    // Rows of the shown spaces that the filters let through (null when none is set).
    std::optional<std::vector<int>> posicoesVisiveis() const;
    QCoro::Task<void> loadEstabelecimentos();
    QCoro::Task<void> loadVagas();
    QCoro::Task<void> lerDeNovo(bool automatica);
    // The locations of a fresh reply replace those of the list (ids and names); the chosen
    // one is found again by its id.
    void renovarEstabelecimentos(const QList<LocationModel>& locations);
    void onVagaEditada(ParkingSpaceModel vaga);
    // A request that got no answer after the load or read begun with `marca` began: read again,
    // which can tell whether the API holds it.
    void lerDeNovoSeEsperam(quint64 marca);
    // How a step names the space `id`: its name as shown (or as last edited, when not shown).
    QString nomeDaVaga(const QString& id) const;
    // A step over the spaces `ids`: "<verbo> Vaga 3" for one, "<verbo> N vagas" for more.
    QString passoSobre(const QString& verbo, const QStringList& ids) const;

    // The journal is opened once the locations are loaded, and what it holds offered.
    void abrirDiario();
    // Writes the spaces whose pending state changed (every one with `tudo`).
    void guardarNoDiario(bool tudo = false);

    void setLoading(bool loading);
    void reportLoadFailure(const QString& failure);

    QList<LocationModel> m_estabelecimentos;
    int m_estabelecimentoSelecionado = -1;
    bool m_isLoading = true;
    QString m_falhaDaCarga;
    // Loads of the spaces begun (a read again that began before the last of them is stale).
    quint64 m_cargasDeVagas = 0;
    bool m_lendo = false;
    bool m_falhaAutomatica = false;
    VagasModel* m_vagas;
    VagasFiltradas* m_visiveis;
    EnvioDeAlteracoes* m_envio;
    HistoricoDeAlteracoes* m_historico;
    // The location whose spaces the model shows (null when none).
    QString m_localMostrado;
    std::unique_ptr<DiarioDeAlteracoes> m_diario;
    // Opened and, when it held edits, answered: writes go out.
    bool m_diarioPronto = false;
    bool m_falhaDeEscritaDita = false;
    // A pause after the last write: the journal tidies up then.
    QTimer* m_pausaDoDiario = nullptr;
};
