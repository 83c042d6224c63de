#pragma once

#include <QString>
#include <QUrl>

// Building request addresses from the API base address setting.
class ApiUrl {
public:
    // The address of one request: the base address followed by `rest` ("Login",
    // "/Location/list", ...). The base address must be an absolute http(s) address without
    // user name, password, query or fragment, and plain http is accepted only for a loopback
    // host (localhost, 127.0.0.0/8, ::1): elsewhere the password and the token would cross
    // the network in clear. Raises an Exception naming the address otherwise.
    static QUrl build(const QString& baseUrl, const QString& rest);

    // Reads a complete address; raises an Exception when it is not a valid http(s) address.
    static QUrl parse(const QString& text);

    // An absolute http or https address with a host.
    static bool isWebAddress(const QUrl& url);

    // A host that is this machine: "localhost", 127.0.0.0/8 or ::1.
    static bool isLoopbackHost(const QString& host);

    // A value for a query parameter, percent-encoded so that it cannot change the request
    // ("&", "#", "?", "=", "+", "%", spaces, non-ASCII); letters, digits and "-._~" stay.
    static QString encodeQueryValue(const QString& value);
};
