#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class AuthRepository;

// What the login screen calls: signs in and drops the user record. Keeps, for this run only,
// the e-mail of the last sign-in that succeeded (never the password).
class AuthService {
public:
    explicit AuthService(AuthRepository& authRepository);

    QCoro::Task<void> login(QString email, QString password);

    // The e-mail of the last successful sign-in, as typed; empty before the first one.
    const QString& email() const { return m_email; }

private:
    AuthRepository& authRepository;
    QString m_email;
};
