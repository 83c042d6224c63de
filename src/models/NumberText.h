#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// Numbers typed by the administrator, read by fixed grammars that do not depend on the
// locale: "." is the only decimal separator and only the ASCII digits count. Blanks (white
// space) before and after the number are ignored.
class NumberText {
public:
    // Optional sign "+" or "-", then one or more digits. Nothing when the text does not
    // follow the grammar or the value does not fit a signed 64-bit integer.
    static std::optional<qint64> wholeNumber(QStringView text);

    // Optional sign, then either "NaN", "Infinity", or digits with an optional "." and
    // fraction (or "." and a fraction alone) followed by an optional exponent ("e" or "E",
    // an optional sign, digits). The value is the nearest double; beyond the range of a
    // double it is an infinity, below it zero. "NaN" and "Infinity" give values that are not
    // finite. Nothing when the text does not follow the grammar.
    static std::optional<double> decimalNumber(QStringView text);
};
