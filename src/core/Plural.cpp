#include "core/Plural.h"

#include <QLocale>

QString Plural::numero(qint64 n) {
    // Thousands grouped by dots whatever the process's default locale (numbers typed in the
    // inputs are read the C way, so the default stays English).
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return brasil.toString(n);
}

QString Plural::frase(qint64 n, const QString& singular, const QString& plural) {
    QString texto = Plural::singular(n) ? singular : plural;
    return texto.replace(QStringLiteral("%n"), numero(n));
}
