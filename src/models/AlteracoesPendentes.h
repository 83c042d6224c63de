#pragma once

#include "models/ParkingSpaceModel.h"

#include <QHash>
#include <QList>
#include <QString>

// The pending edits of the reservation screen: edited space records waiting to be saved, in
// the order in which they were made (one space may appear several times), with the API's
// message for each space whose last request it refused.
//
// Each entry carries a number of its own, so that a save can take out exactly the entry the
// API accepted, whatever happened to the list meanwhile. The generation tells whether the
// administrator changed the list (an edit, a discard) since a given moment; entries taken
// out because the API accepted them do not count as such a change.
class AlteracoesPendentes {
public:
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

    // Appends an edit. A space that the API refused starts over from this edit: the refused
    // ones are dropped with the mark, so they are not sent again ahead of it.
    void adicionar(ParkingSpaceModel vaga);
    // The API accepted entry `numero`: it leaves the list (not a change by the
    // administrator). Null when it was no longer there; else the accepted record, valid until
    // the list changes again.
    const ParkingSpaceModel* aceitar(quint64 numero);
    // The API refused the space `id`'s entry: the space keeps its edits, marked with `motivo`.
    void recusar(const QString& id, QString motivo);
    // Empties the list.
    void descartar();
    // Drops the edits of one space.
    void descartar(const QString& id);

private:
    struct PorVaga {
        int quantas = 0;
        quint64 ultima = 0;  // number of its last entry
    };
    qsizetype posicaoDe(quint64 numero) const;
    void retirar(qsizetype posicao);

    QList<ParkingSpaceModel> m_registros;
    QList<quint64> m_numeros;  // increasing
    QHash<QString, PorVaga> m_porVaga;
    QHash<QString, QString> m_recusas;
    ParkingSpaceModel m_aceito{QString(), 0, QString(), false, QString()};
    quint64 m_proximo = 1;
    quint64 m_geracao = 0;
};
