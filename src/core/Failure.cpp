#include "core/Failure.h"

// The UTF-8 copy is kept so that the pointer from what() lives as long as the object.
Failure::Failure(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}

Exception::Exception(const QString& message)
    : Failure(QStringLiteral("Exception: ") + message), m_message(message) {}

QString failureText(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const Failure*>(&error)) {
        return failure->text();
    }
    return QString::fromUtf8(error.what());
}

QString caughtFailureText() {
    try {
        // Rethrows the exception in flight to recover its type; with none in flight, this ends the
        // program.
        throw;
    } catch (const std::exception& error) {
        return failureText(error);
    } catch (...) {
        return QStringLiteral("falha desconhecida");
    }
}
