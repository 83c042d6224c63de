#include "net/ApiUrl.h"

#include "net/Failure.h"

QUrl ApiUrl::parse(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw Exception(QStringLiteral("Endereço da API inválido: %1").arg(text));
    }
    return url;
}

QString ApiUrl::encodeQueryValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
