#pragma once

#include "models/ParkingSpaceModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

// The pending edits of the reservation screen: edited space records waiting to be saved, in
// the order in which they were made (one space may appear several times), with the API's
// message for each space whose last request it refused.
//
// Each space's edits remember the value the API held when the first of them was made (their
// base, which follows the API's acceptances of the space's own edits), so that a later read
// tells another person's change from ours. A space whose edits meet another person's change
// of the same field is in conflict (with the API's new value) and is not sent until the
// administrator decides; a space whose request got no answer has an unknown outcome until
// the next read.
//
// Each entry carries a number of its own, so that a save can take out exactly the entry the
// API accepted, whatever happened to the list meanwhile. The generation tells whether the
// administrator changed the list (an edit, a discard) since a given moment; entries taken
// out because the API accepted them do not count as such a change.
//
// While followed (acompanharMudancas), the list also keeps which spaces' pending state
// (entries, base, marks) changed since they were last taken (tomarMudancas), so that a copy
// kept elsewhere can be brought up to date space by space, whatever changed them.
class AlteracoesPendentes {
public:
    // What the list holds for some spaces at one moment, to be put back later (an undo): their
    // entries, numbers included, and the base and marks of those with edits or a refusal. A
    // space with no edits is in `ids` all the same, as a space to be left with none.
    struct Retrato {
        struct Vaga {
            QString id;
            std::optional<ParkingSpaceModel> base;
            std::optional<ParkingSpaceModel> conflito;
            quint64 desconhecida = 0;
            QString recusa;
        };
        QStringList ids;
        std::vector<Vaga> marcas;
        QList<ParkingSpaceModel> registros;  // in the list's order
        QList<quint64> numeros;
    };

    // The spaces whose pending state changed: each id once, or every space at once.
    struct Mudancas {
        QSet<QString> ids;
        bool todas = false;
        bool vazias() const { return !todas && ids.isEmpty(); }
    };

    const QList<ParkingSpaceModel>& registros() const { return m_registros; }
    const QList<quint64>& numeros() const { return m_numeros; }
    qsizetype size() const { return m_registros.size(); }
    bool isEmpty() const { return m_registros.isEmpty(); }
    quint64 geracao() const { return m_geracao; }

    // Whether the space `id` has at least one pending edit.
    bool pendente(const QString& id) const { return m_porVaga.contains(id); }
    // The ids of the spaces with pending edits, each once.
    QList<QString> ids() const { return m_porVaga.keys(); }
    // The last pending edit of the space `id`; null when it has none.
    const ParkingSpaceModel* ultima(const QString& id) const;
    // The API's message for the space `id` when it refused the space's last request; a null
    // text otherwise.
    QString recusa(const QString& id) const { return m_recusas.value(id); }
    bool temRecusas() const { return !m_recusas.isEmpty(); }
    // The entry `numero`; null when it is no longer pending.
    const ParkingSpaceModel* registro(quint64 numero) const;
    // The API's value that the space `id`'s edits were made on; null when not known (the
    // space was not shown when it was edited) or when it has no edits.
    const ParkingSpaceModel* base(const QString& id) const;
    // The API's value that the space `id`'s edits conflict with; null when not in conflict.
    const ParkingSpaceModel* conflito(const QString& id) const;
    int conflitos() const { return m_conflitos; }
    // The number of the space `id`'s entry whose request got no answer; 0 when none.
    quint64 desconhecida(const QString& id) const;
    bool temDesconhecidas() const { return m_desconhecidas > 0; }

    // Appends an edit made on `base`, the API's value shown when it was made (kept when the
    // space already has edits). A space that the API refused starts over from this edit: the
    // refused ones are dropped with the mark, so they are not sent again ahead of it.
    void adicionar(ParkingSpaceModel vaga, const ParkingSpaceModel* base = nullptr);
    // The API accepted entry `numero`: it leaves the list (not a change by the
    // administrator). Null when it was no longer there; else the accepted record, valid until
    // the list changes again.
    const ParkingSpaceModel* aceitar(quint64 numero);
    // The API refused the space `id`'s entry: the space keeps its edits, marked with `motivo`.
    void recusar(const QString& id, QString motivo);
    // The request of entry `numero` got no answer: the API may or may not hold it.
    void desconhecer(quint64 numero);
    // A read shows `api` for the space `id`, which has edits: where the API still holds their
    // base nothing changes; where another person changed other fields the edits are carried
    // onto the new value; where both changed a field the space is in conflict. An entry whose
    // outcome was unknown and that the API now holds exactly was accepted: it leaves the
    // list and its value becomes the base. Gives back whether an entry or a mark changed.
    bool conciliar(const QString& id, const ParkingSpaceModel& api);
    // "Manter minha alteração": the space's edits win in the fields in conflict and take the
    // API's value in the others; they will be sent. False when it was not in conflict.
    bool manter(const QString& id);
    // What the list holds now for the spaces `ids` (each named once).
    Retrato retratar(const QStringList& ids) const;
    // The spaces of `retrato` hold again what they held then: their entries go back to their
    // places in the list, by number, except the entries in `aceitas`, which the API accepted
    // meanwhile (sending is not undone). Counts as the administrator's change.
    void restaurar(const Retrato& retrato, const std::set<quint64>& aceitas);
    // The number the next entry will get (entries made from now on are numbered from it).
    quint64 proximoNumero() const { return m_proximo; }

    // Empties the list.
    void descartar();
    // Drops the edits of one space.
    void descartar(const QString& id);
    // A conflict the space `id` was in when its edits were kept (see conflito()), restored
    // with them. False when the space has no edits.
    bool restaurarConflito(const QString& id, const ParkingSpaceModel& api);

    // Whether changes are kept for tomarMudancas (off: nothing is kept).
    void acompanharMudancas(bool acompanhar);
    // The changes since the last call, taken out.
    Mudancas tomarMudancas();

private:
    struct PorVaga {
        int quantas = 0;
        quint64 ultima = 0;  // number of its last entry
        quint64 desconhecida = 0;  // number of the entry whose request got no answer
        std::optional<ParkingSpaceModel> base;
        std::optional<ParkingSpaceModel> conflito;
    };
    qsizetype posicaoDe(quint64 numero) const;
    void retirar(qsizetype posicao);
    // Every entry of the space carried from its base onto `api`, the new base.
    void levar(const QString& id, PorVaga& vaga, const ParkingSpaceModel& api);
    void marcar(PorVaga& vaga, std::optional<ParkingSpaceModel> conflito, quint64 desconhecida);
    void esquecer(const PorVaga& vaga);
    void mudou(const QString& id) {
        if (m_acompanhar && !m_mudancas.todas) {
            m_mudancas.ids.insert(id);
        }
    }

    QList<ParkingSpaceModel> m_registros;
    QList<quint64> m_numeros;  // increasing
    QHash<QString, PorVaga> m_porVaga;
    QHash<QString, QString> m_recusas;
    ParkingSpaceModel m_aceito{QString(), 0, QString(), false, QString()};
    int m_conflitos = 0;
    int m_desconhecidas = 0;
    quint64 m_proximo = 1;
    quint64 m_geracao = 0;
    bool m_acompanhar = false;
    Mudancas m_mudancas;
};
