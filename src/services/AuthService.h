#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class AuthRepository;

// What the login screen calls: signs in and drops the user record.
class AuthService {
public:
    explicit AuthService(AuthRepository& authRepository);

    QCoro::Task<void> login(QString email, QString password);

private:
    AuthRepository& authRepository;
};
