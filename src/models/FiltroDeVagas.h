#pragma once

#include "models/ParkingSpaceKind.h"
#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Which spaces of a location the grid shows: a name that contains a text (letter case and
// accents ignored), a kind, a status and a floor. Every criterion left open lets every space
// through; the criteria combine.
//
// The names of the list are read once, on the first search, into one buffer of folded texts
// (lower case, accents removed); which names hold the text is then kept per space, so a
// keystroke is one pass over that buffer, and a text that only narrows the last one (a
// character typed at either end, or in between) looks again only at the names that held
// the last one. The kind, status and floor are checked on each space as it is shown now.
class FiltroDeVagas {
public:
    using Kind = ParkingSpaceKind::Kind;
    enum class Status { Todos, Livre, Ocupada };

    struct Criterios {
        QString texto;
        std::optional<Kind> tipo;  // none: every kind
        Status status = Status::Todos;
        std::optional<qint64> andar;  // none: every floor

        bool operator==(const Criterios&) const = default;
    };

    const Criterios& criterios() const { return m_criterios; }
    // Whether any criterion is set.
    bool ativo() const;

    // The list whose names are searched, by position (its names never change while it is
    // shown; null for none). The folded names are read again on the next search.
    void setNomes(const QList<ParkingSpaceModel>* vagas);
    // New criteria; when the text changed, the names that hold it are found again.
    void setCriterios(Criterios criterios);

    // Whether the name of the space at `posicao` of the list holds the text (always, with no
    // text).
    bool nomeAceito(qsizetype posicao) const {
        return m_agulha.isEmpty() || (static_cast<size_t>(posicao) < m_nomeAceito.size() && m_nomeAceito[posicao]);
    }
    // Whether `vaga` passes the kind, status and floor (not the text).
    bool aceitaSemTexto(const ParkingSpaceModel& vaga) const;
    // Whether `vaga` passes every criterion (its name folded on the spot).
    bool aceita(const ParkingSpaceModel& vaga) const;

    // A text folded for comparison: lower case (simple case folding), letters with accents
    // reduced to their base letter, combining marks dropped.
    static QString dobrar(QStringView texto);

private:
    void indexar();
    void buscar(bool estreitar);

    Criterios m_criterios;
    QString m_agulha;  // the folded text
    const QList<ParkingSpaceModel>* m_vagas = nullptr;
    bool m_indexado = false;
    QString m_nomes;                 // every folded name, one after the other
    std::vector<quint32> m_inicios;  // where each name begins in m_nomes; one more at the end
    std::vector<char> m_nomeAceito;  // per space: its name holds m_agulha
};
