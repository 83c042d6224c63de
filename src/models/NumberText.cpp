/*
 * Turns typed text into a 64-bit integer or a double without consulting the locale. Both readers
 * trim blanks, then move one position through the text with shared helpers for sign and digits,
 * and refuse the text unless that position ends exactly at its end. The accepted characters are
 * rebuilt as a plain ASCII string for std::from_chars, which does the conversion.
 */
#include "models/NumberText.h"

#include <QChar>
#include <QString>

#include <charconv>
#include <limits>
#include <string>

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QStringView withoutBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].isSpace()) {
        ++begin;
    }
    while (end > begin && text[end - 1].isSpace()) {
        --end;
    }
    return text.mid(begin, end - begin);
}

// Reads an optional sign at `pos`; true for "-".
bool readSign(QStringView text, qsizetype& pos) {
    // The position moves only past a sign that is there, so false stands for both "+" and no sign.
    if (pos < text.size() && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        return text[pos++] == QLatin1Char('-');
    }
    return false;
}

// Appends the digits from `pos` on to `out` and returns how many there were.
qsizetype readDigits(QStringView text, qsizetype& pos, std::string& out) {
    const qsizetype start = pos;
    while (pos < text.size() && isDigit(text[pos])) {
        // The cast to char loses nothing, since isDigit lets only '0' to '9' through.
        out.push_back(static_cast<char>(text[pos].unicode()));
        ++pos;
    }
    return pos - start;
}

}  // namespace

std::optional<qint64> NumberText::wholeNumber(QStringView text) {
    const QStringView number = withoutBlanks(text);
    qsizetype pos = 0;
    const bool negative = readSign(number, pos);
    std::string digits;
    if (readDigits(number, pos, digits) == 0 || pos != number.size()) {
        return std::nullopt;
    }
    // std::from_chars takes a "-" but no "+", so only the minus is put back. Converting with it in
    // place lets -9223372036854775808 through, whose digits alone would overflow.
    if (negative) {
        digits.insert(digits.begin(), '-');
    }
    qint64 value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> NumberText::decimalNumber(QStringView text) {
    const QStringView number = withoutBlanks(text);
    qsizetype pos = 0;
    const bool negative = readSign(number, pos);
    const double sign = negative ? -1.0 : 1.0;
    const QStringView rest = number.mid(pos);
    if (rest == QLatin1String("NaN")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (rest == QLatin1String("Infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }

    // Rewritten as "[-]digits.digits[e[-]digits]" for the conversion.
    std::string integral;
    std::string fraction;
    const qsizetype integralCount = readDigits(number, pos, integral);
    qsizetype fractionCount = 0;
    if (pos < number.size() && number[pos] == QLatin1Char('.')) {
        ++pos;
        fractionCount = readDigits(number, pos, fraction);
    }
    // One side of the point is enough: "5." and ".5" pass, "." does not.
    if (integralCount == 0 && fractionCount == 0) {
        return std::nullopt;
    }
    std::string exponent;
    bool negativeExponent = false;
    if (pos < number.size() && (number[pos] == QLatin1Char('e') || number[pos] == QLatin1Char('E'))) {
        ++pos;
        negativeExponent = readSign(number, pos);
        if (readDigits(number, pos, exponent) == 0) {
            return std::nullopt;
        }
    }
    if (pos != number.size()) {
        return std::nullopt;
    }

    std::string canonical = negative ? "-" : "";
    // An empty side is filled with a zero, so ".5e+3" is converted as "0.5e3".
    canonical += integral.empty() ? "0" : integral;
    canonical += '.';
    canonical += fraction.empty() ? "0" : fraction;
    if (!exponent.empty()) {
        canonical += negativeExponent ? "e-" : "e";
        canonical += exponent;
    }
    double value = 0.0;
    const auto result = std::from_chars(canonical.data(), canonical.data() + canonical.size(), value);
    if (result.ec == std::errc()) {
        return value;
    }
    if (result.ec != std::errc::result_out_of_range) {
        return std::nullopt;
    }

    // Out of range: an infinity when the number is large, zero when it is tiny. The power of
    // ten of its first significant digit tells which.
    const std::string digits = integral + fraction;
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos) {
        return sign * 0.0;
    }
    // For "123e400" this is 3 - 1 - 0 = 2, giving magnitude 402 and an infinity; for "0.001e-400"
    // it is 1 - 1 - 3 = -3, giving -403 and a zero.
    const qint64 leading =
        static_cast<qint64>(integral.size()) - 1 - static_cast<qint64>(firstSignificant);
    qint64 shift = 0;
    for (const char c : exponent) {
        // The cap keeps an exponent of many digits from overflowing the 64-bit sum.
        shift = qMin<qint64>(shift * 10 + (c - '0'), qint64(1) << 40);
    }
    const qint64 magnitude = leading + (negativeExponent ? -shift : shift);
    // The sign of the magnitude is enough, because a nonzero value out of range lies hundreds of
    // powers of ten from 1.
    return magnitude > 0 ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;
}
