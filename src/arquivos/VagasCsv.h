#pragma once

#include "models/ParkingSpaceModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// Spaces as a CSV file (RFC 4180): UTF-8 without a byte order mark, lines ended by CR LF,
// the header row `id,nome,andar,tipo,ocupada,pendente`, then one row per space. A field is
// quoted when it holds a comma, a quote, CR or LF (quotes inside doubled). Floors are
// whole numbers; `ocupada` and `pendente` are "sim" or "não".
//
// Texts that come from the API (id, name, kind) and could start a formula get a leading
// apostrophe, so that a spreadsheet shows them as text and never runs them: a text that
// begins with "=", "+", "-", "@", their fullwidth forms "＝", "＋", "－", "＠" (which some
// spreadsheets read as the plain ones), a tab, CR or NUL, or with line breaks followed by
// one of those signs. A text that is such a one behind apostrophes gets one more, so that
// removing the one apostrophe gives every text back exactly (see semApostrofo).
class VagasCsv {
public:
    static QByteArray cabecalho();
    // The file for the spaces of `vagas` at `posicoes` (all of them when null), in that
    // order; `pendente` tells which spaces have an edit still to be saved.
    static QByteArray escrever(const QList<ParkingSpaceModel>& vagas, const std::vector<int>* posicoes,
                               const std::function<bool(const QString& id)>& pendente);

    // One text field as written: neutralised, then quoted when needed.
    static QByteArray campo(const QString& texto);

    // True when campo() puts an apostrophe in front of texto.
    static bool precisaDeApostrofo(QStringView texto);
    // A field as read back: without the apostrophe that campo() put in front, else as it is.
    static QString semApostrofo(const QString& lido);
    static QStringView semApostrofo(QStringView lido);
};
