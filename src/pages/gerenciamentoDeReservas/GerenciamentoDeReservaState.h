#pragma once

#include "models/AlteracoesPendentes.h"
#include "models/EdicaoEmLote.h"
#include "models/FiltroDeVagas.h"
#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"
#include "models/ResumoDeOcupacao.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class StorageService;

// The reservation management screen's data and actions. Created with the screen: the token
// store from the registry, every list empty, nothing chosen, isLoading true; the first load
// of the locations starts at once.
//
// Loads and saves run on their own and may overlap; each one touches the state only if the
// state still exists when it ends.
class GerenciamentoDeReservaState : public QObject {
    Q_OBJECT
public:
    explicit GerenciamentoDeReservaState(QObject* parent = nullptr);

    StorageService& storageService;

    // The locations offered by the drop-down list, in the order of the first load's reply;
    // only their ids and names are kept (their lists of spaces are empty).
    const QList<LocationModel>& estabelecimentos() const { return m_estabelecimentos; }
    // The chosen location: an index into estabelecimentos(), -1 while none was chosen.
    int estabelecimentoSelecionado() const { return m_estabelecimentoSelecionado; }
    // The spaces shown in the grid, sorted. Empty while a load of the spaces runs (the grid
    // is then out of sight).
    const QList<ParkingSpaceModel>& vagas() const { return m_vagas; }
    // The pending edits, in the order in which they were made; a space may appear twice.
    const QList<ParkingSpaceModel>& vagasEditadas() const { return m_pendentes.registros(); }
    bool isLoading() const { return m_isLoading; }

    // The administrator chose location `index` in the drop-down list (also the one already
    // chosen): remembers it and loads the spaces again. An index outside the list changes
    // nothing.
    void selecionarEstabelecimento(int index);
    // The grid's dialog confirmed an edit.
    void editarVaga(ParkingSpaceModel vaga);
    // "Salvar Alterações": sends the pending edits one after the other. Saves may overlap:
    // each one sends the entries that were pending when it began and, when all of them were
    // accepted, removes exactly those entries from the pending list.
    void salvarAlteracoes();

    // The order of the grid: negative when a comes first, positive when b does, zero for
    // equal names. See the definition for the rule.
    static int compareParkingSpaces(const ParkingSpaceModel& a, const ParkingSpaceModel& b);
    // Sorts `vagas` in place by compareParkingSpaces, reading each name once.
    static void sortParkingSpaces(QList<ParkingSpaceModel>& vagas);

    // The text of the failure that stops a save when the pending list changed meanwhile.
    static QString listaAlteradaDuranteEnvio();

    // Finding and filtering. The filters belong to the screen: choosing a location keeps
    // them. With a filter set, the grid shows the spaces at visiveis() (positions in
    // vagas(), increasing); without one it shows them all.
    const FiltroDeVagas& filtro() const { return m_filtro; }
    bool filtroAtivo() const { return m_filtro.ativo(); }
    const std::vector<int>& visiveis() const { return m_visiveis; }
    int quantidadeVisivel() const;
    void setTextoDaBusca(const QString& texto);
    void setFiltroTipo(FiltroDeVagas::Tipo tipo);
    void setFiltroStatus(FiltroDeVagas::Status status);
    void setFiltroAndar(std::optional<qint64> andar);
    void limparFiltros();

    // Counts of the shown location, up to date after every edit.
    const ResumoDeOcupacao& resumo() const { return m_resumo; }

    // Whether the space `id` has an edit still to be saved (also after a reload that shows
    // the API's values for it).
    bool pendente(const QString& id) const { return m_pendentes.pendente(id); }
    int quantidadePendente() const { return static_cast<int>(m_pendentes.size()); }
    // "Descartar alterações": empties the pending list without any request; the spaces
    // edited show again the values of the last load. Not while a save is sending: what it
    // already sent is on the API, and the grid would show values the API no longer holds.
    void descartarAlteracoes();
    bool salvando() const { return m_salvamentos > 0; }
    // One edit for the spaces at `posicoes` (positions in vagas(), any order): for each, in
    // the order of the grid, the edited record is queued exactly as an edit in the dialog.
    void editarEmLote(QList<int> posicoes, const EdicaoEmLote& edicao);
    // The shown (filtered) spaces as a CSV file.
    QByteArray exportarCsv() const;

Q_SIGNALS:
    // isLoading, the locations, the chosen location or the pending list changed.
    void changed();
    // vagas() is a new list: the grid shows it from the start.
    void vagasReset();
    // Entry `index` of vagas() was replaced by an edited copy: only that cell changes.
    void vagaSubstituida(int index);
    // A text for the message bar.
    void messageRequested(const QString& text);
    // Several entries of vagas() were replaced by edited or loaded records (same size).
    void vagasSubstituidas();
    // The criteria or the spaces that pass them changed.
    void filtroAlterado();
    // The counts of resumo() changed.
    void resumoAlterado();
    // Spaces became pending or stopped being pending.
    void pendentesAlterados();

private:
    QCoro::Task<void> loadEstabelecimentos();
    QCoro::Task<void> loadVagas();
    void onVagaEditada(ParkingSpaceModel vaga);
    QCoro::Task<void> saveChanges();

    void setLoading(bool loading);
    // Filters vagas() again; `dadosMudaram` when spaces changed since the last filtering.
    void refiltrar(bool dadosMudaram);
    // Entry `posicao` changed: it enters or leaves the shown spaces as the filter says.
    void reavaliar(qsizetype posicao);
    void reportLoadFailure(const QString& failure);

    QList<LocationModel> m_estabelecimentos;
    int m_estabelecimentoSelecionado = -1;
    QList<ParkingSpaceModel> m_vagas;
    AlteracoesPendentes m_pendentes;
    int m_salvamentos = 0;  // saves under way
    bool m_isLoading = true;
    FiltroDeVagas m_filtro;
    std::vector<int> m_visiveis;
    ResumoDeOcupacao m_resumo;
};
