#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// A secure per-user key-value store. Every operation waits without blocking; a failure of
// the store is raised as a Failure carrying the store's own text.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // The stored text, or nothing when the key holds none.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Completes once the key holds nothing; removing an absent key is no failure.
    virtual QCoro::Task<void> remove(QString key) = 0;
};
