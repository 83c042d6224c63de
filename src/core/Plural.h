#pragma once

#include <QString>
#include <QtGlobal>

// Counts as the program writes them: the number the Brazilian way ("1.000", "-3") and the
// phrase in the singular for one, in the plural for every other count (0 included: "0 vagas").
// Every "%n" of the chosen phrase becomes the number, so other "%1"-style places stay free
// for QString::arg:
//   Plural::frase(3, QStringLiteral("%n vaga mudou"), QStringLiteral("%n vagas mudaram"))
//   Plural::frase(1000, QStringLiteral("Enviando %1 de %n"), ...).arg(Plural::numero(312))
class Plural {
public:
    static QString numero(qint64 n);
    static bool singular(qint64 n) noexcept { return n == 1 || n == -1; }
    static QString frase(qint64 n, const QString& singular, const QString& plural);
};
