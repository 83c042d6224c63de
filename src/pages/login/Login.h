#pragma once

#include <QWidget>

class CaixaDeTextoPersonalizado;
class CircularProgress;
class LoginState;
class QLabel;
class QPushButton;

// The first screen: the logo and the slogan on the left half; on the right the product's
// name, the e-mail and password boxes, the sign-in button and the line that leads to the
// sign-up form. Success pushes the reservation management screen over this one.
class Login : public QWidget {
    Q_OBJECT
public:
    explicit Login(QWidget* parent = nullptr);

    LoginState* state() const { return m_state; }

private:
    void showObscured(bool hidden);
    void showLoading(bool loading);
    void openSignUp();

    LoginState* m_state;
    CaixaDeTextoPersonalizado* m_email = nullptr;
    CaixaDeTextoPersonalizado* m_password = nullptr;
    QPushButton* m_eye = nullptr;
    QPushButton* m_loginButton = nullptr;
    CircularProgress* m_progress = nullptr;
    QLabel* m_signUp = nullptr;
};
