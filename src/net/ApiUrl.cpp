#include "net/ApiUrl.h"

#include "net/Failure.h"

QUrl ApiUrl::parse(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebAddress(url)) {
        throw Exception(QStringLiteral("Endereço da API inválido: %1").arg(text));
    }
    return url;
}

bool ApiUrl::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString ApiUrl::encodeQueryValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
