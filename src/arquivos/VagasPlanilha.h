#pragma once

#include "models/ParkingSpaceModel.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

// Spaces as an Excel workbook (.xlsx, written by libxlsxwriter): one sheet "Vagas" with the
// columns of the CSV file (id, nome, andar, tipo, ocupada, pendente), a bold header row that
// stays in place when scrolling and carries the filter buttons, and columns wide enough for
// what they hold. "andar" is a number cell (as text only where a number cell would round it,
// beyond ±2^53); every other value is a text cell, never a formula, so nothing needs the
// CSV's apostrophe; "ocupada" and "pendente" are "sim" or "não".
class VagasPlanilha {
public:
    // Writes the spaces of `vagas` at `posicoes` (all of them when null), in that order, to the
    // file `caminho`, replacing it only once the whole workbook is written; `pendente` tells
    // which spaces have an edit still to be saved. Raises a Failure with the reason in
    // Portuguese when the file cannot be written.
    static void escrever(const QString& caminho, const QList<ParkingSpaceModel>& vagas,
                         const std::vector<int>* posicoes,
                         const std::function<bool(const QString& id)>& pendente);

    // Rows a sheet holds below its header.
    static constexpr qsizetype linhasMaximas = 1048575;
    // Characters (UTF-8 bytes, as the library counts them) a text cell holds.
    static constexpr qsizetype textoMaximo = 32767;
};
