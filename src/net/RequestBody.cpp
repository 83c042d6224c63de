#include "net/RequestBody.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

std::string dumpScalar(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A double in the shortest decimal form that reads back to the same value, laid out as
// nlohmann lays out its numbers: plain digits with a point for decimal exponents from -4
// to 15 (a whole value keeps ".0"), else d.ddde+XX. nlohmann's own digits come from
// Grisu2, which is sometimes one digit too long (0.796653 -> 0.7966529999999999);
// std::to_chars gives the shortest ones.
std::string shortestNumber(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);  // "-d.ddde+XX"
    const std::size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.') {
            digits.push_back(text[i]);
        }
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // digits before the point

    std::string out = negative ? "-" : "";
    if (k <= n && n <= 15) {
        out += digits + std::string(static_cast<std::size_t>(n - k), '0') + ".0";
    } else if (0 < n && n <= 15) {
        out += digits.substr(0, static_cast<std::size_t>(n)) + '.' + digits.substr(static_cast<std::size_t>(n));
    } else if (-4 < n && n <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) {
            out += '.' + digits.substr(1);
        }
        const int shown = n - 1;
        out += shown < 0 ? "e-" : "e+";
        const int magnitude = shown < 0 ? -shown : shown;
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
    }
    return out;
}

void writeValue(const nlohmann::ordered_json& value, std::string& out) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& member : value.items()) {
            if (!first) {
                out += ',';
            }
            first = false;
            out += dumpScalar(nlohmann::ordered_json(member.key()));
            out += ':';
            writeValue(member.value(), out);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) {
                out += ',';
            }
            first = false;
            writeValue(element, out);
        }
        out += ']';
    } else if (value.is_number_float()) {
        out += shortestNumber(value.get<double>());
    } else {
        out += dumpScalar(value);
    }
}

}  // namespace

QByteArray RequestBody::write(const nlohmann::ordered_json& body) {
    std::string text;
    writeValue(body, text);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
