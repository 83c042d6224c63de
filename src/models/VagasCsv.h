#pragma once

#include "models/ParkingSpaceModel.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

// Spaces as a CSV file (RFC 4180): UTF-8 without a byte order mark, lines ended by CR LF,
// the header row `id,nome,andar,tipo,ocupada,pendente`, then one row per space. A field is
// quoted when it holds a comma, a quote, CR or LF (quotes inside doubled). Floors are
// whole numbers; `ocupada` and `pendente` are "sim" or "não".
//
// Texts that come from the API (id, name, kind) and begin with "=", "+", "-", "@", a tab
// or CR get a leading apostrophe, so that a spreadsheet shows them as text and never runs
// them as formulas.
class VagasCsv {
public:
    static QByteArray cabecalho();
    // The file for the spaces of `vagas` at `posicoes` (all of them when null), in that
    // order; `pendente` tells which spaces have an edit still to be saved.
    static QByteArray escrever(const QList<ParkingSpaceModel>& vagas, const std::vector<int>* posicoes,
                               const std::function<bool(const QString& id)>& pendente);

    // One text field as written: neutralised, then quoted when needed.
    static QByteArray campo(const QString& texto);
};
