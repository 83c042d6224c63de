#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

// Request bodies: JSON objects with members in insertion order, no white space, non-ASCII
// characters as their UTF-8 bytes.
class RequestBody {
public:
    static QByteArray write(const nlohmann::ordered_json& body);
};
