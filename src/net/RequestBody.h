#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

// Request bodies: JSON objects with members in insertion order, no white space, non-ASCII
// characters as their UTF-8 bytes, decimal numbers in the shortest form that reads back to
// the same value (a whole value keeps ".0": 5 -> 5.0).
class RequestBody {
public:
    static QByteArray write(const nlohmann::ordered_json& body);
};
