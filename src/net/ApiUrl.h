#pragma once

#include <QString>
#include <QUrl>

// Building request addresses from the API base address setting.
class ApiUrl {
public:
    // Reads a complete address; raises an Exception when it is not a valid http(s) address.
    static QUrl parse(const QString& text);

    // An absolute http or https address with a host.
    static bool isWebAddress(const QUrl& url);

    // A value for a query parameter, percent-encoded so that it cannot change the request
    // ("&", "#", "?", "=", "+", "%", spaces, non-ASCII); letters, digits and "-._~" stay.
    static QString encodeQueryValue(const QString& value);
};
