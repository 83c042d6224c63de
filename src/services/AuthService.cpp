/*
 * Signs in through the repository and, only if that did not throw, records the trimmed e-mail.
 */
#include "services/AuthService.h"

#include "repositories/AuthRepository.h"

AuthService::AuthService(AuthRepository& repository) : authRepository(repository) {}

QCoro::Task<void> AuthService::login(QString email, QString password) {
    co_await authRepository.login(email, password);
    m_email = email.trimmed();
}
