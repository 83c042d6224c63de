#pragma once

#include "core/Failure.h"

#include <QString>

#include <simdjson.h>

// The members of a JSON object that a record reads, found in one walk over the object
// (the first occurrence of a key wins, as with a lookup by key). A record then checks them
// in its own order; for the first one that is missing or of the wrong type it calls the
// reader's own check of that member, which raises the reader's type failure.
template <int Count>
class JsonMembers {
public:
    // `indexOf` maps a key to its slot, or to -1 for a member the record ignores.
    template <class IndexOf>
    JsonMembers(simdjson::dom::object object, IndexOf indexOf) {
        for (auto field = object.begin(), end = object.end(); field != end; ++field) {
            const int index = indexOf(field.key());
            if (index >= 0 && !(m_found & (1u << index))) {
                m_values[index] = field.value();
                m_found |= 1u << index;
            }
        }
    }

    bool has(int index) const noexcept { return (m_found & (1u << index)) != 0; }
    simdjson::dom::element operator[](int index) const noexcept { return m_values[index]; }

    // Raises the failure of `check` (one of JsonReader's require* helpers) for `key`.
    template <class Check>
    [[noreturn]] static void refuse(simdjson::dom::object object, const char* key, Check check) {
        check(object, key);
        throw Failure(QStringLiteral("Tipo inválido em \"%1\"").arg(QString::fromUtf8(key)));
    }

private:
    static_assert(Count <= 32);
    simdjson::dom::element m_values[Count];
    unsigned m_found = 0;
};
