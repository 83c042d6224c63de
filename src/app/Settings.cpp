/*
 * Derives both base addresses from one setting, so they differ only in the final slash.
 */
#include "app/Settings.h"

#include <QByteArray>
#include <QtGlobal>

QString Settings::apiSetting() {
    const QByteArray fromEnvironment = qgetenv("TUVIRA_API_URL");
    if (!fromEnvironment.trimmed().isEmpty()) {
        return QString::fromUtf8(fromEnvironment).trimmed();
    }
    return QStringLiteral(TUVIRA_DEFAULT_API_URL);
}

QString Settings::apiBaseUrl() {
    QString url = apiSetting();
    // Removes every trailing slash: "host/api//" gives "host/api" here and "host/api/" from
    // authBaseUrl().
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

QString Settings::authBaseUrl() {
    return apiBaseUrl() + QLatin1Char('/');
}
