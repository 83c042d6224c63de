/*
 * Checks and assembles request addresses. build() parses the base alone, applies its restrictions
 * to that result, then joins the two texts and parses the whole.
 */
#include "net/ApiUrl.h"

#include "core/Failure.h"

#include <QHostAddress>

QUrl ApiUrl::build(const QString& baseUrl, const QString& rest) {
    const QUrl base = parse(baseUrl);
    // Shown without any user name or password it may carry.
    const QString shown = base.toDisplayString(QUrl::RemoveUserInfo);
    if (base.authority().contains(QLatin1Char('@'))) {
        throw Exception(QStringLiteral("Endereço da API recusado: %1 (não pode conter usuário nem senha)").arg(shown));
    }
    if (base.hasQuery() || base.hasFragment()) {
        throw Exception(QStringLiteral("Endereço da API recusado: %1 (não pode conter \"?\" nem \"#\")").arg(shown));
    }
    if (base.scheme().toLower() != QLatin1String("https") && !isLoopbackHost(base.host())) {
        throw Exception(QStringLiteral("Endereço da API recusado: %1 (sem https, senha e token iriam sem "
                                       "criptografia; http só é aceito para localhost, 127.0.0.0/8 e ::1)")
                            .arg(shown));
    }
    // Joined as they stand: "/api" and "Login" give "/apiLogin", so one side must bring the slash.
    // `rest` may hold a query, since only the base was checked for one.
    return parse(baseUrl + rest);
}

QUrl ApiUrl::parse(const QString& text) {
    // Strict mode rejects an unencoded space, which the default mode would repair.
    const QUrl url(text, QUrl::StrictMode);
    if (!isWebAddress(url)) {
        throw Exception(QStringLiteral("Endereço da API inválido: %1").arg(text));
    }
    return url;
}

bool ApiUrl::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A relative text such as "Login" can be valid to QUrl but has no host.
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool ApiUrl::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // A name gives a null address; no lookup is made.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString ApiUrl::encodeQueryValue(const QString& value) {
    // The encoded bytes are plain ASCII: "a&b" becomes "a%26b".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
