#pragma once

// What every import's result must be, whatever the file: a refused file carries nothing else;
// a read one counts what it lists, and each edit is of a space of the list, once, keeps its
// name and changes something.
#include "FuzzCheck.h"

#include "arquivos/ImportacaoDeVagas.h"

#include <QSet>
#include <QString>

inline void conferir(const ImportacaoDeVagas::Resultado& r, const QList<ParkingSpaceModel>& vagas) {
    if (!r.lido()) {
        FUZZ_CHECK(r.edicoes.isEmpty() && r.recusas.isEmpty() && r.nomesIgnorados.isEmpty());
        FUZZ_CHECK(r.vagasQueMudam == 0 && r.linhasSemMudanca == 0 && r.linhasRecusadas == 0);
        return;
    }
    FUZZ_CHECK(r.vagasQueMudam == r.edicoes.size());
    FUZZ_CHECK(r.linhasRecusadas == r.recusas.size());
    for (const QString& recusa : r.recusas) {
        FUZZ_CHECK(recusa.startsWith(QStringLiteral("linha ")));
    }
    // Each edit is of a space of the list, once, keeps its name and changes something.
    QSet<QString> editadas;
    for (const ParkingSpaceModel& e : r.edicoes) {
        FUZZ_CHECK(!editadas.contains(e.id()));
        editadas.insert(e.id());
        bool achada = false;
        for (const ParkingSpaceModel& v : vagas) {
            if (v.id() == e.id()) {
                achada = true;
                FUZZ_CHECK(v.name() == e.name());
                FUZZ_CHECK(v.floor() != e.floor() || v.type() != e.type() ||
                           v.isOccupied() != e.isOccupied());
                break;
            }
        }
        FUZZ_CHECK(achada);
    }
}

