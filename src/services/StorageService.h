#pragma once

#include "services/SecureStore.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The token store: the access token of the last sign-in, kept in the secure store under
// "authToken". Nothing is cached: every getToken reads the store again. Failures of the
// store reach the caller unchanged.
class StorageService {
public:
    static constexpr auto tokenKey = "authToken";

    explicit StorageService(std::unique_ptr<SecureStore> storage);

    QCoro::Task<void> saveToken(QString token);
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<void> deleteToken();

private:
    std::unique_ptr<SecureStore> storage;
};
