#pragma once

#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Which spaces of a location the grid shows: a name that contains a text (letter case and
// accents ignored), a kind, a status and a floor. Every criterion left open lets every space
// through; the criteria combine. The result is the list of positions of the spaces that
// pass, in list order, so the grid keeps its sorted order without sorting again.
//
// The names are read once per list into one buffer of folded texts (lower case, accents
// removed), so a keystroke in the search box is one pass over that buffer. When the new text
// only narrows the old one (a character typed at either end, or in between), only the
// spaces that passed before are looked at again.
class FiltroDeVagas {
public:
    enum class Tipo { Todos, Eletrico, Combustao, Pcd, Outro };
    enum class Status { Todos, Livre, Ocupada };

    const QString& texto() const { return m_texto; }
    Tipo tipo() const { return m_tipo; }
    Status status() const { return m_status; }
    const std::optional<qint64>& andar() const { return m_andar; }

    void setTexto(const QString& texto);
    void setTipo(Tipo tipo);
    void setStatus(Status status);
    void setAndar(std::optional<qint64> andar);
    void limpar();

    // Whether any criterion is set.
    bool ativo() const;
    // Whether `vaga` passes the kind, status and floor (not the text).
    bool aceitaSemTexto(const ParkingSpaceModel& vaga) const;
    // Whether `vaga` passes every criterion.
    bool aceita(const ParkingSpaceModel& vaga) const;

    // A new list of spaces: the folded names are read again on the next filtering.
    void listaNova();
    // Spaces of the same list changed (kind, status, floor; never the names): the next
    // filtering looks at every space again.
    void dadosMudaram() { m_outrosMudaram = true; }
    // The positions in `vagas` of the spaces that pass, increasing. `anteriores` is the
    // previous result over the same list; it is used when only the text narrowed since.
    std::vector<int> filtrar(const QList<ParkingSpaceModel>& vagas, const std::vector<int>& anteriores);

    // A text folded for comparison: lower case (simple case folding), letters with accents
    // reduced to their base letter, combining marks dropped.
    static QString dobrar(QStringView texto);

private:
    void indexar(const QList<ParkingSpaceModel>& vagas);

    QString m_texto;
    QString m_agulha;  // the folded text
    Tipo m_tipo = Tipo::Todos;
    Status m_status = Status::Todos;
    std::optional<qint64> m_andar;
    // Whether the kind, status, floor or list changed since the last filtering, and the folded
    // text that filtering used.
    bool m_outrosMudaram = true;
    QString m_agulhaAnterior;

    bool m_indexado = false;
    QString m_nomes;                  // every folded name, one after the other
    std::vector<quint32> m_inicios;   // where each name begins in m_nomes; one more at the end
};
