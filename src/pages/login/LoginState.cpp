#include "pages/login/LoginState.h"

#include "app/Locator.h"
#include "core/Failure.h"
#include "services/AuthService.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

// One sign-in attempt, run to its end on its own. It catches every failure itself (nobody
// awaits it) and touches the state only if the state still exists when the sign-in ends.
class LoginAttempt {
public:
    static QCoro::Task<void> run(QPointer<LoginState> state, AuthService* service, QString email,
                                 QString password) {
        bool succeeded = false;
        QString failure;
        try {
            co_await service->login(email, password);
            succeeded = true;
        } catch (...) {
            failure = caughtFailureText();
        }
        if (state) {
            state->finishAttempt(succeeded, failure);
        }
    }
};

LoginState::LoginState(QObject* parent)
    : QObject(parent), authService(locator().get<AuthService>()) {}

void LoginState::toggleObscurePassword() {
    m_obscurePassword = !m_obscurePassword;
    Q_EMIT obscurePasswordChanged(m_obscurePassword);
}

void LoginState::signIn() {
    const QString email = emailInput.text();
    const QString password = passwordInput.text();
    setLoading(true);
    LoginAttempt::run(QPointer<LoginState>(this), &authService, email, password);
}

void LoginState::finishAttempt(bool succeeded, const QString& failure) {
    const QPointer<LoginState> self(this);
    try {
        if (succeeded) {
            Q_EMIT signedIn();
        } else {
            Q_EMIT messageRequested(QStringLiteral("Erro no login: ") + failure);
        }
    } catch (...) {
        // Showing the outcome failed; the attempt is over all the same.
    }
    if (self) {
        setLoading(false);
    }
}

void LoginState::setLoading(bool loading) {
    if (m_isLoading == loading) {
        return;
    }
    m_isLoading = loading;
    Q_EMIT loadingChanged(m_isLoading);
}
