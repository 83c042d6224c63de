#include "net/RequestBody.h"

QByteArray RequestBody::write(const nlohmann::ordered_json& body) {
    const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
