/*
 * Keeps one entry per type: add() refuses a second registration, and instance() runs the stored
 * factory on the first request, then hands out the pointer it kept.
 */
#include "app/Locator.h"

#include <stdexcept>
#include <string>

void Locator::add(std::type_index type, Entry entry, const char* name) {
    if (m_entries.count(type) != 0) {
        throw std::logic_error(std::string("service registered twice: ") + name);
    }
    m_entries.emplace(type, std::move(entry));
}

void* Locator::instance(std::type_index type, const char* name) {
    const auto it = m_entries.find(type);
    if (it == m_entries.end()) {
        throw std::logic_error(std::string("service not registered: ") + name);
    }
    if (!it->second.instance) {
        // The factory may itself ask the registry for other services.
        std::shared_ptr<void> created = it->second.factory();
        // Looked up again instead of through `it`: a factory that registers another service can
        // rehash the map, which invalidates iterators.
        m_entries.at(type).instance = std::move(created);
    }
    return m_entries.at(type).instance.get();
}

void Locator::reset() {
    m_entries.clear();
}

Locator& locator() {
    static Locator instance;
    return instance;
}
