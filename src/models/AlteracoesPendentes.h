#pragma once

#include "models/ParkingSpaceModel.h"

#include <QHash>
#include <QList>
#include <QString>

// The pending edits of the reservation screen: edited space records waiting to be saved, in
// the order in which they were made (one space may appear several times).
//
// Each entry carries a number of its own, so that a save can later remove exactly the
// entries it sent, whatever happened to the list meanwhile (another save that removed its
// own, an edit appended at the end). The generation tells whether the list was changed by
// the administrator (an edit, a discard) since a given moment; removals after a successful
// save do not count as such a change.
//
// For each space with a pending edit the record of the last load is kept, so that
// discarding the edits can show it again.
class AlteracoesPendentes {
public:
    const QList<ParkingSpaceModel>& registros() const { return m_registros; }
    const QList<quint64>& numeros() const { return m_numeros; }
    qsizetype size() const { return m_registros.size(); }
    bool isEmpty() const { return m_registros.isEmpty(); }
    quint64 geracao() const { return m_geracao; }

    // Whether the space `id` has at least one pending edit.
    bool pendente(const QString& id) const { return m_porId.contains(id); }
    // The ids of the spaces with pending edits, each once.
    QList<QString> ids() const { return m_porId.keys(); }

    // Appends an edit. `carregado` is the space's record as shown before this edit; it is
    // kept as the loaded record when the space had no pending edit yet.
    void adicionar(ParkingSpaceModel vaga, const ParkingSpaceModel* carregado);
    // Removes the entries whose numbers are in `enviados` (increasing, as numeros() gives
    // them); the others stay, in their order. Not a change by the administrator.
    void removerEnviados(const QList<quint64>& enviados);
    // Empties the list and forgets the loaded records.
    void descartar();

    // A fresh load showed `vaga`: when it has pending edits, this is its loaded record now.
    void carregado(const ParkingSpaceModel& vaga);
    // The loaded record of a space with pending edits; null when there is none.
    const ParkingSpaceModel* original(const QString& id) const;

private:
    QList<ParkingSpaceModel> m_registros;
    QList<quint64> m_numeros;
    QHash<QString, int> m_porId;  // pending entries per space id
    QHash<QString, ParkingSpaceModel> m_originais;
    quint64 m_proximo = 1;
    quint64 m_geracao = 0;
};
