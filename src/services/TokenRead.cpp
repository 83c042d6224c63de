/*
 * Starts a token read early and, when the result is asked for, repeats it if the store's change
 * count has moved since.
 */
#include "services/TokenRead.h"

#include "services/StorageService.h"

#include <exception>

// The count is taken before the read starts, following the members' declaration order, so a change
// during the read shows up as a difference.
TokenRead::TokenRead(StorageService& storage)
    : m_storage(&storage), m_changesAtStart(storage.changes()), m_read(storage.getToken()) {}

namespace {

QCoro::Task<std::optional<QString>> lido(std::optional<QString> token) {
    co_return token;
}

}  // namespace

TokenRead::TokenRead(StorageService& storage, std::optional<QString> token)
    : m_storage(&storage), m_changesAtStart(storage.changes()), m_read(lido(std::move(token))) {}

QCoro::Task<std::optional<QString>> TokenRead::result() {
    std::optional<QString> token;
    std::exception_ptr failure;
    try {
        token = co_await std::move(m_read);
    } catch (...) {
        // Held until after the count check, since a handler cannot co_await and a stale failure
        // must give way to the new read.
        failure = std::current_exception();
    }
    if (m_storage->changes() != m_changesAtStart) {
        // Saved or removed meanwhile: what the read found (or how it failed) may be stale.
        std::optional<QString> again = co_await m_storage->getToken();
        co_return again;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return token;
}
