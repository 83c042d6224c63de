/*
 * Composes the prefixed text before the API's message is moved away.
 */
#include "core/ApiRefusal.h"

ApiRefusal::ApiRefusal(int status, const QString& prefix, QString apiMessage)
    : Exception(prefix + apiMessage), m_status(status), m_apiMessage(std::move(apiMessage)) {}
