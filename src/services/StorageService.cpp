#include "services/StorageService.h"

StorageService::StorageService(std::unique_ptr<SecureStore> store) : storage(std::move(store)) {}

// Saves and removals count once when they start and once when they end: a read that began
// while one ran may have found either value.

QCoro::Task<void> StorageService::saveToken(QString token) {
    ++changeCount;
    try {
        co_await storage->write(QString::fromLatin1(tokenKey), token);
    } catch (...) {
        ++changeCount;
        throw;
    }
    ++changeCount;
}

QCoro::Task<std::optional<QString>> StorageService::getToken() {
    co_return co_await storage->read(QString::fromLatin1(tokenKey));
}

QCoro::Task<void> StorageService::deleteToken() {
    ++changeCount;
    try {
        co_await storage->remove(QString::fromLatin1(tokenKey));
    } catch (...) {
        ++changeCount;
        throw;
    }
    ++changeCount;
}
