#include "net/LocationsReply.h"

#include "app/AllocatorTuning.h"
#include "app/HeapRoom.h"
#include "core/Failure.h"
#include "core/HelperTask.h"
#include "core/JsonReader.h"
#include "net/ReplyBody.h"

#include <optional>
#include <string>

using simdjson::dom::element_type;

namespace {

// From this size on, a reply read whole has its locations read in two halves at once (see
// HelperTask): reading a megabyte takes about a millisecond, handing half of it over tens of
// microseconds.
constexpr size_t halvesFromBytes = 1024 * 1024;

// Appends the locations from `begin` to `end` to `locations`, the first of them at `first` in
// the reply.
void readLocations(simdjson::dom::array::iterator begin, simdjson::dom::array::iterator end, size_t first,
                   size_t replyBytes, QList<LocationModel>& locations) {
    size_t index = first;
    for (auto item = begin; item != end; ++item, ++index) {
        const simdjson::dom::element location = *item;
        if (location.type() != element_type::OBJECT) {
            const std::string what = "resposta[" + std::to_string(index) + "]";
            JsonReader::requireObject(location, what.c_str());
        }
        locations.append(LocationModel::fromJson(simdjson::dom::object(location), replyBytes));
    }
}

// Reads the locations of a reply's UTF-8 text; lets the text go once it has passed the parser.
QList<LocationModel> readReply(QByteArray& text) {
    JsonReader& json = LocationsReply::reader();
    const auto replyBytes = static_cast<size_t>(text.size());
    // A large reply is read one location at a time. Whatever is wrong in it is told by reading
    // it whole, below, as any other reply: that names the first fault of the document, where the
    // locations read so far would name the first fault of their own. Only once every location
    // has passed the parser is a location's failure the document's first.
    {
        QList<LocationModel> locations;
        std::optional<HeapRoom> room;
        bool passed = false;
        const auto readLocation = [&](simdjson::dom::object object, bool last) {
            if (last) {
                // The parsed location holds its own copy of every text: a reply handed over by
                // move is let go here, before the last location's records are built (the only
                // one, where the reply holds a single location), so the two never take memory
                // together.
                text = QByteArray();
                passed = true;
            }
            locations.append(LocationModel::fromJson(object, replyBytes));
            // A reply of many small locations carves their lists and texts from the heap, which
            // grows fresh for them on every load: room for the others, at most four times the
            // reply's bytes (a space takes at least 56 bytes of text, 88 of record and twice its
            // text's bytes in UTF-16 texts), most of it only address space.
            if (locations.size() == 1 && !last &&
                size_t(locations.front().parkingSpaces().size()) * sizeof(ParkingSpaceModel) < ownMappingBytes) {
                room.emplace(4 * replyBytes);
            }
        };
        try {
            if (json.readArrayOfObjects(text, readLocation)) {
                return locations;
            }
        } catch (const Failure&) {
            if (passed) {
                throw;
            }
        }
    }
    const simdjson::dom::element root = json.parse(text);
    // The parsed document holds its own copy of every text: a reply handed over by move is
    // let go here, before the records are built, so the two never take memory together.
    text = QByteArray();
    const simdjson::dom::array array = JsonReader::requireArray(root, "resposta");
    const size_t count = array.size();
    QList<LocationModel> locations;
    locations.reserve(static_cast<qsizetype>(count));
    if (count < 2 || replyBytes < halvesFromBytes) {
        readLocations(array.begin(), array.end(), 0, replyBytes, locations);
        return locations;
    }
    // The second half of the locations is read beside the first. The first failure in the
    // reply's order is raised: one of the first half leaves the helper unfinished, whose
    // failure is then dropped.
    const size_t half = count / 2;
    auto middle = array.begin();
    for (size_t i = 0; i < half; ++i) {
        ++middle;
    }
    QList<LocationModel> secondHalf;
    HelperTask second([&] {
        secondHalf.reserve(static_cast<qsizetype>(count - half));
        readLocations(middle, array.end(), half, replyBytes, secondHalf);
    });
    readLocations(array.begin(), middle, 0, replyBytes, locations);
    second.finish();
    locations.append(std::move(secondHalf));
    return locations;
}

}  // namespace

JsonReader& LocationsReply::reader() {
    // Nothing in a decoding waits for events or decodes again (its helper only reads the
    // document), so one reader per thread serves every call; the elements are used up before
    // decode returns.
    thread_local JsonReader reader;
    return reader;
}

QList<LocationModel> LocationsReply::decode(QByteArray body, const QByteArray& contentType) {
    // A UTF-8 reply is checked by the parser's first pass, which reads every byte of it anyway
    // and passes none that is not UTF-8. Only a reply that fails is checked again on its own, so
    // that bytes that are not UTF-8 are told before anything else that is wrong with them, as
    // in any other reply. (The text is let go only once it has passed the parser, as UTF-8
    // then; an empty text passes the check.)
    const bool utf8 = ReplyBody::charsetOf(contentType) == ReplyBody::Charset::Utf8;
    QByteArray text = utf8 ? std::move(body) : ReplyBody::toUtf8(body, contentType);
    body = QByteArray();
    try {
        return readReply(text);
    } catch (const Failure&) {
        ReplyBody::requireUtf8(text);
        throw;
    }
}
