/*
 * Builds space records from JSON objects and copies them out of shared blocks of texts. Both
 * fromJson overloads run the same read(), which differs only in the Texts object that makes the
 * strings: texts of their own, or texts kept in an arena. read() gathers the members through
 * memberIndex, checks them one after the other and only then makes the texts; the constructor
 * derives the sort key from the name.
 */
#include "models/ParkingSpaceModel.h"

#include "core/JsonMembers.h"
#include "core/JsonReader.h"
#include "core/TextArena.h"
#include "models/OrdemDasVagas.h"
#include "models/ParkingSpaceKind.h"

using simdjson::dom::element_type;

// Three texts, the floor, and one more 8-byte unit that the flag and the 4-byte sort key share: 3
// * 24 + 2 * 8 = 88 bytes with 64-bit pointers. A new field that breaks this stops the build.
static_assert(sizeof(ParkingSpaceModel) == 3 * sizeof(QString) + 2 * sizeof(qint64));

// The key is read from m_name, not from the parameter, which has been moved from by then. This
// works because m_name is declared before m_sortKey, and members are initialised in the order of
// their declaration.
ParkingSpaceModel::ParkingSpaceModel(QString id, qint64 floor, QString name, bool isOccupied,
                                     QString type)
    : m_id(std::move(id)),
      m_floor(floor),
      m_name(std::move(name)),
      m_type(std::move(type)),
      m_isOccupied(isOccupied),
      m_sortKey(OrdemDasVagas::chave(m_name)) {}

ParkingSpaceModel ParkingSpaceModel::detached() const {
    // A text without a block (null, or one of the kinds' static texts) has nothing to keep.
    const auto own = [](const QString& text) {
        return text.data_ptr().isMutable() ? QString(text.constData(), text.size()) : text;
    };
    ParkingSpaceModel copy(*this);
    copy.m_id = own(m_id);
    copy.m_name = own(m_name);
    copy.m_type = own(m_type);
    return copy;
}

namespace {

namespace space {

enum Member { Id, Floor, Name, IsOccupied, Type, MemberCount };

// The length picks the few names worth comparing; -1 stands for a member the record does not use.
int memberIndex(std::string_view key) {
    switch (key.size()) {
    case 2:
        return key == "id" ? Id : -1;
    case 4:
        return key == "name" ? Name : key == "type" ? Type : -1;
    case 5:
        return key == "floor" ? Floor : -1;
    case 10:
        return key == "isOccupied" ? IsOccupied : -1;
    default:
        return -1;
    }
}

// Texts each of their own.
struct OwnTexts {
    QString text(std::string_view utf8) { return JsonReader::toQString(utf8); }
};

// The three meaningful kinds repeat in every reply: they share one static text instead of
// taking room per space.
template <class Texts>
QString typeText(std::string_view text, Texts& texts) {
    const ParkingSpaceKind::Kind kind = ParkingSpaceKind::of(text);
    return kind == ParkingSpaceKind::Kind::Other ? texts.text(text) : ParkingSpaceKind::type(kind);
}

template <class Texts>
ParkingSpaceModel read(simdjson::dom::object object, Texts& texts) {
    using Members = JsonMembers<MemberCount>;
    const Members members(object, memberIndex);

    std::string_view id;
    if (!members.has(Id) || members[Id].get(id) != simdjson::SUCCESS) {
        Members::refuse(object, "id", &JsonReader::requireString);
    }
    // Strictly an integer: 2.0 is parsed as a double and refused, and so is a whole number above
    // the qint64 range.
    if (!members.has(Floor) || members[Floor].type() != element_type::INT64) {
        Members::refuse(object, "floor", &JsonReader::requireInt64);
    }
    std::string_view name;
    if (!members.has(Name) || members[Name].get(name) != simdjson::SUCCESS) {
        Members::refuse(object, "name", &JsonReader::requireString);
    }
    if (!members.has(IsOccupied) || members[IsOccupied].type() != element_type::BOOL) {
        Members::refuse(object, "isOccupied", &JsonReader::requireBool);
    }
    std::string_view type;
    if (!members.has(Type) || members[Type].get(type) != simdjson::SUCCESS) {
        Members::refuse(object, "type", &JsonReader::requireString);
    }
    // In this order, so that a space's texts lie one after the other in a block of texts.
    QString idText = texts.text(id);
    QString nameText = texts.text(name);
    QString typeOf = typeText(type, texts);
    // value_unsafe() skips the error check, which is possible because the types of both members
    // were tested above.
    return ParkingSpaceModel(std::move(idText), members[Floor].get_int64().value_unsafe(), std::move(nameText),
                             members[IsOccupied].get_bool().value_unsafe(), std::move(typeOf));
}

}  // namespace space

}  // namespace

ParkingSpaceModel ParkingSpaceModel::fromJson(simdjson::dom::object object) {
    space::OwnTexts texts;
    return space::read(object, texts);
}

ParkingSpaceModel ParkingSpaceModel::fromJson(simdjson::dom::object object, TextArena& texts) {
    return space::read(object, texts);
}
