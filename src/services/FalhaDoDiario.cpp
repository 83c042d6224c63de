/*
 * Turns an SQLite result code and a system error number into the short reason that a journal
 * failure carries as its text.
 */
#include "services/FalhaDoDiario.h"

#include <sqlite3.h>

#include <cerrno>

FalhaDoDiario::FalhaDoDiario(Etapa etapa, int codigo, const QString& motivo)
    : Failure(motivo), m_etapa(etapa), m_codigo(codigo) {}

QString FalhaDoDiario::motivoDe(int codigo, int errno_) {
    // A write that found no room is said so whichever code SQLite gave it.
    if (errno_ == ENOSPC || errno_ == EDQUOT) {
        return QStringLiteral("o disco está cheio");
    }
    // Extended codes keep the primary code in their low byte, so one case covers a whole family:
    // SQLITE_IOERR_WRITE is 778, and 778 & 0xff gives 10, SQLITE_IOERR.
    switch (codigo & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("o arquivo não é um banco de dados SQLite");
    case SQLITE_CORRUPT:
        return QStringLiteral("o arquivo está danificado");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("o arquivo está bloqueado por outro programa");
    case SQLITE_FULL:
        return QStringLiteral("o disco está cheio");
    case SQLITE_IOERR:
        return QStringLiteral("erro de leitura ou gravação no disco");
    case SQLITE_CANTOPEN:
        return QStringLiteral("o arquivo não pode ser aberto");
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return QStringLiteral("sem permissão para gravar o arquivo");
    case SQLITE_NOMEM:
        return QStringLiteral("memória insuficiente");
    default:
        // The unmasked code goes in, so an extended code can still get its own text where SQLite
        // has one.
        return QStringLiteral("erro do SQLite: ") + QString::fromUtf8(sqlite3_errstr(codigo));
    }
}
