#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

// Registry of lazily created single instances, looked up by type. A type's factory runs on
// the first get; every later get returns that same instance, until the process ends.
class Locator {
public:
    template <class T>
    void registerLazySingleton(std::function<std::unique_ptr<T>()> factory) {
        Entry entry;
        entry.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> {
            return std::shared_ptr<T>(factory());
        };
        add(std::type_index(typeid(T)), std::move(entry), typeid(T).name());
    }

    template <class T>
    T& get() {
        return *static_cast<T*>(instance(std::type_index(typeid(T)), typeid(T).name()));
    }

    template <class T>
    bool isCreated() const {
        const auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    template <class T>
    bool isRegistered() const {
        return m_entries.count(std::type_index(typeid(T))) != 0;
    }

    // Forgets every registration and instance (tests only).
    void reset();

private:
    struct Entry {
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> instance;
    };

    void add(std::type_index type, Entry entry, const char* name);
    void* instance(std::type_index type, const char* name);

    std::unordered_map<std::type_index, Entry> m_entries;
};

// The program's single, process-wide registry.
Locator& locator();
