#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// A failure with a ready text. Failures of the platform (network, JSON reader, decoders,
// type checks, the secure store) are raised as a Failure carrying the platform's own text.
class Failure : public std::exception {
public:
    explicit Failure(QString text);

    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// A failure raised by the program itself: its text is "Exception: " followed by the message.
class Exception : public Failure {
public:
    explicit Exception(const QString& message);

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The text of any caught failure: a Failure's own text, else what() of the exception.
QString failureText(const std::exception& error);

// The text of the failure being handled, for a catch (...) that must end every failure
// (a task that nobody awaits): failureText() of a std::exception, "falha desconhecida" for
// anything else. Call it only inside a catch block:
//     try { co_await work(); } catch (...) { failure = caughtFailureText(); }
QString caughtFailureText();
