#pragma once

#include "core/Failure.h"

#include <QString>

// The API answered a request with another status than its success status, and said why in
// the member "error" of its JSON object (or said nothing, and the request's fallback text
// stands in). Its text is "Exception: " + the request's prefix + that message.
class ApiRefusal : public Exception {
public:
    ApiRefusal(int status, const QString& prefix, QString apiMessage);

    int status() const noexcept { return m_status; }
    // The API's own words (or the fallback), without the request's prefix.
    const QString& apiMessage() const noexcept { return m_apiMessage; }

private:
    int m_status;
    QString m_apiMessage;
};
