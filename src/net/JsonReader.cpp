#include "net/JsonReader.h"

#include "net/Failure.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

[[noreturn]] void typeFailure(const char* key, const QString& found, const char* expected) {
    throw Failure(QStringLiteral("Tipo inválido em \"%1\": %2, esperado %3")
                      .arg(QString::fromUtf8(key), found, QString::fromUtf8(expected)));
}

element member(simdjson::dom::object object, const char* key, const char* expected) {
    element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS) {
        typeFailure(key, QStringLiteral("membro ausente"), expected);
    }
    return value;
}

// Room for the replies of everyday size (a sign-in, a refusal, a few locations) is kept.
constexpr size_t keptCapacity = 256 * 1024;

// Gives the memory of the whole pages in [data, data + bytes) back to the system; reading
// them again gives zeros. Only for buffers whose contents are no longer needed.
void dropPages(const void* data, size_t bytes) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (data && end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
}

// One 32-bit structural index per input byte of the parser's capacity (a lower bound of what
// simdjson allocates).
size_t structuralIndexBytes(const simdjson::dom::parser& parser) {
    return parser.capacity() * sizeof(std::uint32_t);
}

}  // namespace

element JsonReader::parse(const QByteArray& utf8) {
    element root;
    // A buffer with room for the parser's padding after the text is parsed in place
    // (data_ptr() only looks: it does not detach).
    const bool padded =
        const_cast<QByteArray&>(utf8).data_ptr().freeSpaceAtEnd() >= static_cast<qsizetype>(simdjson::SIMDJSON_PADDING);
    const bool large = utf8.size() > static_cast<qsizetype>(keptCapacity);
    m_pagesHeld = m_pagesHeld || large;
    const auto error =
        m_parser.parse(utf8.constData(), static_cast<size_t>(utf8.size()), !padded).get(root);
    if (large && m_parser.implementation) {
        // The structural indexes only carry the first pass's findings to the second, which
        // has written the tape: the elements never read them. Their memory goes back at once,
        // before the caller builds its records from the tape.
        dropPages(m_parser.implementation->structural_indexes.get(), structuralIndexBytes(m_parser));
    }
    if (error != simdjson::SUCCESS) {
        throw Failure(QString::fromUtf8(simdjson::error_message(error)));
    }
    return root;
}

bool JsonReader::holdsLargeBuffers() const {
    return m_pagesHeld;
}

void JsonReader::releaseLargeBuffers() {
    if (!m_pagesHeld) {
        return;
    }
    m_pagesHeld = false;
    // The buffers stay allocated (address space only); only their memory goes back, and the
    // next large document is parsed into them again. The lengths are lower bounds of what
    // simdjson allocates for a capacity: a tape of capacity + 3 64-bit words, 5/3 string
    // bytes per input byte.
    dropPages(m_parser.doc.tape.get(), (m_parser.doc.capacity() + 3) * sizeof(std::uint64_t));
    dropPages(m_parser.doc.string_buf.get(), 5 * m_parser.doc.capacity() / 3);
    if (m_parser.implementation) {
        dropPages(m_parser.implementation->structural_indexes.get(), structuralIndexBytes(m_parser));
    }
}

QString JsonReader::typeName(element value) {
    switch (value.type()) {
    case element_type::ARRAY:
        return QStringLiteral("array");
    case element_type::OBJECT:
        return QStringLiteral("objeto");
    case element_type::INT64:
        return QStringLiteral("inteiro");
    case element_type::UINT64:
        return QStringLiteral("inteiro fora do intervalo de 64 bits");
    case element_type::DOUBLE:
        return QStringLiteral("número decimal");
    case element_type::STRING:
        return QStringLiteral("texto");
    case element_type::BOOL:
        return QStringLiteral("booleano");
    case element_type::NULL_VALUE:
        return QStringLiteral("null");
    }
    return QStringLiteral("desconhecido");
}

simdjson::dom::object JsonReader::requireObject(element value, const char* what) {
    if (value.type() != element_type::OBJECT) {
        typeFailure(what, typeName(value), "objeto");
    }
    return simdjson::dom::object(value);
}

simdjson::dom::array JsonReader::requireArray(element value, const char* what) {
    if (value.type() != element_type::ARRAY) {
        typeFailure(what, typeName(value), "array");
    }
    return simdjson::dom::array(value);
}

QString JsonReader::requireString(simdjson::dom::object object, const char* key) {
    const element value = member(object, key, "texto");
    std::string_view text;
    if (value.get(text) != simdjson::SUCCESS) {
        typeFailure(key, typeName(value), "texto");
    }
    return toQString(text);
}

qint64 JsonReader::requireInt64(simdjson::dom::object object, const char* key) {
    const element value = member(object, key, "inteiro");
    if (value.type() != element_type::INT64) {
        typeFailure(key, typeName(value), "inteiro");
    }
    return value.get_int64().value_unsafe();
}

double JsonReader::requireNumber(simdjson::dom::object object, const char* key) {
    const element value = member(object, key, "número");
    switch (value.type()) {
    case element_type::INT64:
        return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return static_cast<double>(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    default:
        typeFailure(key, typeName(value), "número");
    }
}

bool JsonReader::requireBool(simdjson::dom::object object, const char* key) {
    const element value = member(object, key, "booleano");
    if (value.type() != element_type::BOOL) {
        typeFailure(key, typeName(value), "booleano");
    }
    return value.get_bool().value_unsafe();
}

simdjson::dom::array JsonReader::requireArrayMember(simdjson::dom::object object, const char* key) {
    return requireArray(member(object, key, "array"), key);
}

QString JsonReader::refusalMessage(element root, const QString& fallback) {
    if (root.type() != element_type::OBJECT) {
        throw Failure(QStringLiteral("Não foi possível ler \"error\": a resposta é %1, não um objeto")
                          .arg(typeName(root)));
    }
    element value;
    if (simdjson::dom::object(root).at_key("error").get(value) != simdjson::SUCCESS ||
        value.is_null()) {
        return fallback;
    }
    std::string_view text;
    if (value.get(text) == simdjson::SUCCESS) {
        return toQString(text);
    }
    return QString::fromStdString(simdjson::minify(value));
}
