#pragma once

#include "models/ParkingSpaceKind.h"
#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

// Which spaces of a location the grid shows: a name that contains a text (letter case and
// accents ignored), a kind, a status and a floor. Every criterion left open lets every space
// through; the criteria combine.
//
// The names of the list are read once into one buffer of folded texts (lower case, accents
// removed): a slice at a time by dobrarMais(), which the owner calls in idle moments after
// a new list is shown, and whatever is left at once by the first search that comes before
// the last slice. Which names hold the text is then kept per space, so a keystroke is one
// pass over that buffer, and a text that only narrows the last one (a character typed at
// either end, or in between) looks again only at the names that held the last one. The
// kind, status and floor are checked on each space as it is shown now.
//
// The buffers outlive a list: the next one, most often of the same location, is folded
// into the memory the last one used, which costs no page faults; a list far shorter than
// the one they were made for lets them go.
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

    // The list whose names are searched, by position (null for none). Its names must not
    // change, nor its spaces move, until the next call: each change of either calls this
    // again. Its folded names are made anew, by dobrarMais() or by the next search.
    void setNomes(const QList<ParkingSpaceModel>* vagas);
    // Folds the next `quantos` names of the list (at least one); whether every name of the
    // list is folded now.
    bool dobrarMais(qsizetype quantos);
    // Whether every name of the list is folded (also with no list).
    bool nomesDobrados() const { return m_dobradas == m_total; }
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
    void buscar(bool estreitar);
    // Room in m_nomes for `minimo` characters, the folded ones kept.
    void crescer(size_t minimo);

    Criterios m_criterios;
    QString m_agulha;  // the folded text
    const QList<ParkingSpaceModel>* m_vagas = nullptr;
    size_t m_total = 0;     // spaces of the list
    size_t m_dobradas = 0;  // the first names of the list, folded
    // Every folded name, one after the other: m_usados characters of room for m_capacidade.
    std::unique_ptr<char16_t[]> m_nomes;
    size_t m_usados = 0;
    size_t m_capacidade = 0;
    std::vector<quint32> m_inicios;  // where each folded name begins in m_nomes; one more at the end
    std::vector<char> m_nomeAceito;  // per space: its name holds m_agulha
};
