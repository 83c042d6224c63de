// The number grammars of the typed inputs: the whole number (the registration's grace time
// and the floor of the space dialog) and the decimal number (the registration's rates).
// Input: the text, read as UTF-8.
#include "FuzzCheck.h"

#include "models/NumberText.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<qint64> whole = NumberText::wholeNumber(text);
    const std::optional<double> decimal = NumberText::decimalNumber(text);

    if (whole) {
        // Every whole number is a decimal number too, of the nearest double value.
        FUZZ_CHECK(decimal.has_value());
        FUZZ_CHECK(*decimal == static_cast<double>(*whole));
        // Written back in decimal it reads the same, with blanks around or not.
        const QString written = QString::number(*whole);
        FUZZ_CHECK(NumberText::wholeNumber(written) == whole);
        FUZZ_CHECK(NumberText::wholeNumber(QStringLiteral(" \t") + written + QStringLiteral("\n")) == whole);
    }
    if (decimal && std::isfinite(*decimal)) {
        // The shortest form that reads back to the same double does.
        const QString written = QString::number(*decimal, 'g', QLocale::FloatingPointShortest);
        const std::optional<double> again = NumberText::decimalNumber(written);
        FUZZ_CHECK(again.has_value() && *again == *decimal);
    }
    // A fraction or an exponent never reads as a whole number.
    if (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ||
        text.contains(QLatin1Char('E'))) {
        FUZZ_CHECK(!whole.has_value());
    }
    return 0;
}
