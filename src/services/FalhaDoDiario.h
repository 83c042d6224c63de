#pragma once

#include "core/Failure.h"

// A failure of the journal of pending edits (DiarioDeAlteracoes): its text is the reason, in
// the administrator's words ("o disco está cheio"). Reading an existing journal, or writing
// to it, as `etapa` tells; `codigo` is SQLite's result code (0 when the failure is not
// SQLite's: a file that could not be created or moved).
class FalhaDoDiario : public Failure {
public:
    enum class Etapa { Leitura, Escrita };

    FalhaDoDiario(Etapa etapa, int codigo, const QString& motivo);

    Etapa etapa() const noexcept { return m_etapa; }
    int codigo() const noexcept { return m_codigo; }

    // The reason for SQLite's result code `codigo` (primary or extended), with the system's
    // error number `errno_` behind it (0 when none).
    static QString motivoDe(int codigo, int errno_ = 0);

private:
    Etapa m_etapa;
    int m_codigo;
};
