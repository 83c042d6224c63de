#pragma once

#include "services/SecureStore.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The token store: the access token of the last sign-in, kept in the secure store under
// "authToken". Nothing is cached: every getToken reads the store again. Failures of the
// store reach the caller unchanged.
//
// `changes` counts the saves and removals started through this store, so that a read begun
// ahead of its use can tell whether the token may have changed since (TokenRead).
class StorageService {
public:
    static constexpr auto tokenKey = "authToken";

    explicit StorageService(std::unique_ptr<SecureStore> storage);

    QCoro::Task<void> saveToken(QString token);
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> deleteToken();

    quint64 changes() const { return changeCount; }

private:
    std::unique_ptr<SecureStore> storage;
    quint64 changeCount = 0;
};
