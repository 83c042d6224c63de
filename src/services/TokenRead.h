#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class StorageService;

// A read of the stored token, started when this is made so that it can run while something
// else waits (an earlier request on its way). `result` gives what the store held; when a
// token was saved or removed through the same store after the read began, the read is done
// again, so the result is never older than the last sign-in or "Sair" of this program.
// Dropped without `result`, the read still ends on its own.
class TokenRead {
public:
    explicit TokenRead(StorageService& storage);
    // A read already done, with `token` as its result. A sign-in or "Sair" through `storage`
    // after this is made still makes `result` read again.
    TokenRead(StorageService& storage, std::optional<QString> token);

    QCoro::Task<std::optional<QString>> result();

private:
    StorageService* m_storage;
    quint64 m_changesAtStart;
    QCoro::Task<std::optional<QString>> m_read;
};
