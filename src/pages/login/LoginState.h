#pragma once

#include "app/EditableText.h"

#include <QObject>
#include <QString>

class AuthService;

// The login screen's data and its sign-in action. Created with the screen: two empty texts,
// the authentication service from the registry, not loading, password hidden.
class LoginState : public QObject {
    Q_OBJECT
public:
    explicit LoginState(QObject* parent = nullptr);

    EditableText emailInput;
    EditableText passwordInput;
    AuthService& authService;

    bool isLoading() const { return m_isLoading; }
    bool obscurePassword() const { return m_obscurePassword; }

    // Shows or hides the password; the text stays.
    void toggleObscurePassword();

    // The sign-in action of one press: reads both texts as they are, sets isLoading and
    // signs in without blocking. Success asks for the next screen, a failure for a message
    // "Erro no login: " + the failure's text; isLoading goes back to false either way. A
    // press while another attempt runs starts a second, independent attempt.
    void signIn();

Q_SIGNALS:
    void loadingChanged(bool loading);
    void obscurePasswordChanged(bool obscured);
    // A sign-in succeeded: the screen pushes the reservation management screen.
    void signedIn();
    // A text for the message bar.
    void messageRequested(const QString& text);

private:
    friend class LoginAttempt;
    void finishAttempt(bool succeeded, const QString& failure);
    void setLoading(bool loading);

    bool m_isLoading = false;
    bool m_obscurePassword = true;
};
