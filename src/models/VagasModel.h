#pragma once

#include "models/AlteracoesPendentes.h"
#include "models/ParkingSpaceModel.h"
#include "models/ResumoDeOcupacao.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

// The spaces of the shown location, one row each in the grid's order, and the screen's
// pending edits: the one record of what the screen knows about a space.
//
// For each shown space the model holds the value the API is known to hold (the last load,
// updated by every save the API accepted since); the pending edits belong to the screen, not
// to a location, and stay across loads. What a row shows is the space's last pending edit,
// else the value the API holds; the marks (pending, refused, in conflict, of unknown
// outcome, changed by someone else since the read before) and the occupancy counts come
// from the same place. An edit changes its own row only (dataChanged).
//
// A read of the same location again (atualizar) keeps the rows where they are: changed
// spaces get dataChanged, spaces new to the location are inserted at their place in the
// grid's order and spaces gone from it are removed, so that views keep their selection and
// scroll position. Each read meets the pending edits with what the API holds now (see
// AlteracoesPendentes::conciliar).
class QTimer;

class VagasModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Papel {
        IdRole = Qt::UserRole + 1,
        AndarRole,      // qint64
        TipoRole,       // the kind text
        OcupadaRole,    // bool
        PendenteRole,   // bool: an edit still to be saved
        RecusaRole,     // the API's message when it refused the space's last request; null text otherwise
        ConflitoRole,   // when its edits meet another person's change of the same field, what the API holds
                        // ("conflito: na API agora Ocupado, andar 2, Elétrico"); null text otherwise
        DesconhecidoRole,  // bool: its last request got no answer; the next read tells
        AlteradaRole,   // bool: the read before the last one showed another value, or no such space
    };

    explicit VagasModel(QObject* parent = nullptr);

    // A load of the spaces begins: its reply may leave the API before saves that the API
    // accepts meanwhile, so from now on each acceptance is kept until the load ends. The
    // load's mark, for carregar() or cargaSemLista().
    quint64 comecarCarga();
    // The spaces of a fresh load, in the grid's order: what the API holds now. With the mark
    // of a load from comecarCarga(), a value the API accepted after that load began wins over
    // the load's own, which may be older.
    void carregar(QList<ParkingSpaceModel> vagas, std::optional<quint64> marca = std::nullopt);
    // A load begun with `marca` ended without a list (it failed, or another one decides).
    void cargaSemLista(quint64 marca);
    // The spaces of the shown location read again (begun with comecarCarga's `marca`; in any
    // order): rows change in place, new spaces are inserted, gone ones removed. How many
    // spaces changed (or came) since the read before is alteradas().
    void atualizar(QList<ParkingSpaceModel> vagas, quint64 marca);
    int alteradas() const { return m_alteradas; }
    // The reply's order of the list just loaded: `posicoes[i]` is where the record of row i
    // was in the reply. A read again of the same location then finds the records that did not
    // change at their place in its reply without looking their ids up; what that needs is
    // made a piece at a time in idle moments of the event loop.
    void lembrarOrdemDaResposta(std::vector<int> posicoes);
    // No spaces (a load under way, or failed): the memory of the last list is let go.
    void limpar();
    // Whether a list is shown (also an empty one).
    bool carregado() const { return m_carregado; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The record that row `linha` shows.
    const ParkingSpaceModel& mostrada(int linha) const;
    // What the API is known to hold for row `linha`, and for every row.
    const ParkingSpaceModel& confirmada(int linha) const { return m_confirmadas.at(linha); }
    const QList<ParkingSpaceModel>& confirmadas() const { return m_confirmadas; }
    // The row of the space `id`; -1 when it is not shown.
    int linhaDe(const QString& id) const;
    QList<ParkingSpaceModel> mostradas() const;

    const ResumoDeOcupacao& resumo() const { return m_resumo; }

    // The pending edits, of every location the screen has shown.
    const AlteracoesPendentes& pendentes() const { return m_pendentes; }
    // An edit confirmed by the administrator, queued and shown at once.
    void editar(ParkingSpaceModel vaga);
    // Many edits at once, in this order.
    void editar(const QList<ParkingSpaceModel>& vagas);
    // The API accepted `enviada`, sent as entry `numero` of the pending list: it holds that
    // value now. The entry leaves the list; when it was discarded while on its way, the value
    // is what the API holds all the same.
    void aceitar(quint64 numero, ParkingSpaceModel enviada);
    // The API refused the last request for the space `id` with `motivo`.
    void recusar(const QString& id, const QString& motivo);
    // Drops every pending edit: the spaces show what the API holds.
    void descartar();
    // Drops the pending edits of one space.
    void descartar(const QString& id);
    // The request of entry `numero` got no answer.
    void desconhecer(quint64 numero);
    // Whether an entry whose request got no answer waits for a read begun after `marca` (a
    // load's mark) to tell whether the API holds it.
    bool esperaLeitura(quint64 marca);
    // "Manter minha alteração" / "Usar o valor da API" for those of the spaces `ids` that are
    // in conflict.
    void manter(const QStringList& ids);
    void usarValorDaApi(const QStringList& ids);
    // What the pending list holds now for the spaces `ids`, and those spaces holding it again
    // (an undo or a redo), but for the entries in `aceitas`, which the API accepted meanwhile.
    // A restored edit made on a value the API no longer holds meets what it holds now, as at
    // a read.
    AlteracoesPendentes::Retrato retratar(const QStringList& ids) const { return m_pendentes.retratar(ids); }
    void restaurar(const AlteracoesPendentes::Retrato& retrato, const std::set<quint64>& aceitas);
    // The sentence said of the space's conflict: "conflito: na API agora Ocupado, andar 2, Elétrico".
    static QString textoDoConflito(const ParkingSpaceModel& naApi);

    // Pending edits kept from an earlier run: the entries in the order in which they were
    // made (`semResposta`: the entry whose request got no answer), and each space's base and
    // marks.
    struct Recuperadas {
        struct Edicao {
            ParkingSpaceModel vaga;
            bool semResposta = false;
        };
        struct Vaga {
            std::optional<ParkingSpaceModel> base;
            std::optional<ParkingSpaceModel> conflito;
            QString recusa;  // null when not refused
        };
        QList<Edicao> edicoes;
        QHash<QString, Vaga> vagas;
    };
    // Those edits are pending again, after the ones pending now, with their marks; the shown
    // spaces among them meet what the API holds now as a read does (see
    // AlteracoesPendentes::conciliar), the others when their location is shown.
    void recuperar(const Recuperadas& recuperadas);
    // Which spaces' pending state changed since the last call (see
    // AlteracoesPendentes::tomarMudancas); kept only while followed.
    void acompanharMudancas(bool acompanhar) { m_pendentes.acompanharMudancas(acompanhar); }
    AlteracoesPendentes::Mudancas tomarMudancas() { return m_pendentes.tomarMudancas(); }

Q_SIGNALS:
    // The counts of resumo() changed.
    void resumoAlterado();
    // The pending list changed (an edit, an acceptance, a refusal, a discard, a read that
    // merged or marked edits).
    void pendentesAlterados();
    // A read again was applied: alteradas() spaces changed since the read before.
    void leituraAplicada(int alteradas);
    // The names of spaces changed in place (a read again, or an acceptance of a request
    // sent with an older name); sent before their rows' dataChanged.
    void nomesAlterados();
    // The API accepted entry `numero` of the pending list (also one no longer in it), or a read
    // found that it holds the entry whose request got no answer.
    void entradaAceita(quint64 numero);
    // The request of entry `numero` got no answer: the API may hold it.
    void entradaSemResposta(quint64 numero);

private:
    void mostrarDeNovo(int linha);
    void indexar() const;
    void recontar();
    void encerrarCarga(quint64 marca);
    // The API accepted `vaga`: loads under way, begun before, must not bring back an older value.
    void lembrarAceita(const ParkingSpaceModel& vaga);
    // The acceptances newer than `marca` over the reply `vagas`.
    void aplicarAceitasDepois(QList<ParkingSpaceModel>& vagas, quint64 marca) const;
    // Meets the pending edits of the shown spaces with what the API holds; sets `mudou` for
    // each row whose marks or value changed. Whether any did. A read begun with `marca` leaves
    // alone the spaces whose request got no answer after it began: it cannot tell whether the
    // API applied it.
    bool conciliarPendentes(std::vector<char>* mudou, std::optional<quint64> marca = std::nullopt);
    void sinalizar(const std::vector<char>& mudou);
    // The pending edits of the rows `mudou` changed: shown again, counted again, said.
    void mostrarPendentesDeNovo(const std::vector<char>& mudou);
    void trocarLista(QList<ParkingSpaceModel> vagas);
    // The fingerprints of the reply's order, the next piece of them.
    void prepararImpressoes();
    void esquecerOrdemDaResposta();

    QList<ParkingSpaceModel> m_confirmadas;
    // Per row: whether the space has pending edits (so that most rows never ask the list).
    std::vector<char> m_pendente;
    // Per row: whether the last read found it changed since the read before.
    std::vector<char> m_alterada;
    int m_alteradas = 0;
    // What the last read found, by position in its reply: a fingerprint of each record and
    // its row, so that a record unchanged at the same place is known without looking its id
    // up; empty when the rows moved since. Rows whose value the API accepted since are
    // looked up all the same.
    std::vector<size_t> m_impressoes;
    std::vector<int> m_linhaNaLeitura;
    std::vector<char> m_aceitaDesdeALeitura;
    // The fingerprints of a load's reply being made in idle moments, and how far they are.
    std::vector<size_t> m_impressoesEmPreparo;
    size_t m_preparadas = 0;
    QTimer* m_preparo;
    AlteracoesPendentes m_pendentes;
    ResumoDeOcupacao m_resumo;
    bool m_carregado = false;
    // The row of each id, made on the first look-up by id after a load.
    mutable QHash<QString, int> m_linhas;
    mutable bool m_indexado = false;
    // Acceptances while loads run, each numbered, for the loads whose mark is older (requests
    // that got no answer take a number too); the marks of the loads under way.
    struct Aceita {
        quint64 numero;
        ParkingSpaceModel vaga;
    };
    std::vector<Aceita> m_aceitasDuranteCargas;
    quint64 m_aceitas = 0;
    std::multiset<quint64> m_cargas;
    // For each entry whose request got no answer: the mark a load must be at least to tell.
    QHash<quint64, quint64> m_semRespostaDesde;
};
