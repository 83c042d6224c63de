#include "net/LocationsReply.h"

#include "core/JsonReader.h"
#include "net/ReplyBody.h"

#include <string>

using simdjson::dom::element_type;

JsonReader& LocationsReply::reader() {
    // Nothing in a decoding waits, so one reader per thread serves every call; the elements
    // are used up before decode returns.
    thread_local JsonReader reader;
    return reader;
}

QList<LocationModel> LocationsReply::decode(QByteArray body, const QByteArray& contentType) {
    QByteArray text = ReplyBody::toUtf8(body, contentType);
    body = QByteArray();
    JsonReader& json = reader();
    const auto replyBytes = static_cast<size_t>(text.size());
    const simdjson::dom::element root = json.parse(text);
    // The parsed document holds its own copy of every text: a reply handed over by move is
    // let go here, before the records are built, so the two never take memory together.
    text = QByteArray();
    const simdjson::dom::array array = JsonReader::requireArray(root, "resposta");
    QList<LocationModel> locations;
    locations.reserve(static_cast<qsizetype>(array.size()));
    qsizetype index = 0;
    for (const simdjson::dom::element item : array) {
        if (item.type() != element_type::OBJECT) {
            const std::string what = "resposta[" + std::to_string(index) + "]";
            JsonReader::requireObject(item, what.c_str());
        }
        locations.append(LocationModel::fromJson(simdjson::dom::object(item), replyBytes));
        ++index;
    }
    return locations;
}
