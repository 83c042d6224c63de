#pragma once

#include "models/UserModel.h"

#include <QString>

#include <qcoro/qcorotask.h>

class StorageService;

// The sign-in client: PUT "Login" with e-mail and password; on status 200 the reply's token
// is written to the token store (and the write has completed) before login completes.
// Every failure inside the request comes out as "Erro na comunicação com a API: " + text.
class AuthRepository {
public:
    // `baseUrl` ends with one slash: the request appends "Login".
    AuthRepository(StorageService& storageService, QString baseUrl);

    QCoro::Task<UserModel> login(QString email, QString password);

    StorageService& storage() const { return m_storageService; }
    const QString& url() const { return m_baseUrl; }

private:
    StorageService& m_storageService;
    QString m_baseUrl;
};
