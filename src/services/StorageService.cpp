#include "services/StorageService.h"

StorageService::StorageService(std::unique_ptr<SecureStore> store) : storage(std::move(store)) {}

QCoro::Task<void> StorageService::saveToken(QString token) {
    co_await storage->write(QString::fromLatin1(tokenKey), token);
}

QCoro::Task<std::optional<QString>> StorageService::getToken() {
    co_return co_await storage->read(QString::fromLatin1(tokenKey));
}

QCoro::Task<void> StorageService::deleteToken() {
    co_await storage->remove(QString::fromLatin1(tokenKey));
}
