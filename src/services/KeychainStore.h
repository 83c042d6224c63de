#pragma once

#include "services/SecureStore.h"

// The secure store of the desktop session: the Secret Service (gnome-keyring, KWallet's
// secret service) through QtKeychain. There is no fallback to a plain file: without a
// reachable Secret Service every operation fails with QtKeychain's text. A value that the
// store could not keep exactly (a NUL, invalid UTF-16) is refused before anything is written.
class KeychainStore : public SecureStore {
public:
    explicit KeychainStore(QString service = QStringLiteral("tuvira-admin"));

    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
