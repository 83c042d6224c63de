#pragma once

#include "models/AlteracoesPendentes.h"
#include "models/VagasModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// The journal of the reservation screen's pending edits: an SQLite file that holds, for one
// administrator against one API, the edits not yet saved, so that they outlive a crash, a
// kill or a power cut. It holds the spaces' ids and locations, the edited values, the API's
// value each space's edits were made on and the one they conflict with, the API's refusal,
// the entry whose request got no answer, and when each edit was made; never the token nor
// the password.
//
// One file per API base address and e-mail (lower-cased), named after a hash of both so that
// the e-mail is not in the file name; both are kept inside and checked when it is opened. The
// file is the owner's alone (0600), in WAL mode with synchronous=FULL: a write is on the disk
// when guardar() returns, and a write cut short leaves the journal as it was before it.
//
// The file is made on the first write: an administrator who never edits has none.
class DiarioDeAlteracoes {
public:
    // What abrir() read: the pending edits with their marks, when each entry was made
    // (milliseconds since the epoch, in the same order), and each space's location.
    struct Guardadas {
        VagasModel::Recuperadas pendentes;
        QList<qint64> horas;
        QHash<QString, QString> locais;
        bool vazias() const { return pendentes.edicoes.isEmpty(); }
        // When the newest entry was made; 0 when there is none.
        qint64 maisRecente() const;
        // The location of the newest entry's space; null when not known.
        QString localMaisRecente() const;
    };

    // The journal of `email` against the API at `api`, in the folder `pasta`. Nothing is
    // opened yet.
    DiarioDeAlteracoes(QString pasta, QString api, QString email);
    ~DiarioDeAlteracoes();
    DiarioDeAlteracoes(const DiarioDeAlteracoes&) = delete;
    DiarioDeAlteracoes& operator=(const DiarioDeAlteracoes&) = delete;

    // "alteracoes-<hash>.sqlite3".
    static QString nomeDoArquivo(const QString& api, const QString& email);
    const QString& caminho() const { return m_caminho; }

    // Opens the journal when there is one and reads what it holds (guardadas()). A journal
    // that cannot be read (not SQLite, damaged or cut short, of another format or of another
    // sign-in, locked by another program) is moved aside in the same folder under a name of
    // its own, never deleted, and FalhaDoDiario raised (Etapa::Leitura) with the reason; the
    // next write starts a new one.
    void abrir();
    const Guardadas& guardadas() const { return m_guardadas; }
    // The edits read by abrir() are pending again as entries `numeros` (in the same order;
    // empty when they were dropped): they keep the times they were made, and what was read
    // is let go.
    void assumirGuardadas(const QList<quint64>& numeros);

    // Writes, in one transaction, the pending state of the spaces in `mudancas` as
    // `pendentes` holds it now: their rows are replaced by their entries, base and marks (a
    // space with no entries left leaves the journal). `localDe(id)`: the location of a space
    // when known now (a null text keeps the one written before). Raises FalhaDoDiario
    // (Etapa::Escrita) when the write fails; the journal then holds what it held before, and
    // the next write brings every space up to date.
    void guardar(const AlteracoesPendentes& pendentes, const AlteracoesPendentes::Mudancas& mudancas,
                 const std::function<QString(const QString&)>& localDe);
    // Copies what the writes since the last call put in the write-ahead log into the file
    // itself; for a pause of the administrator (a write does it only when the log grew
    // large), as it waits for the disk. Nothing when there is nothing to copy.
    void arrumar();

private:
    class Comando;

    void conectar(bool criar);
    void fechar();
    void verificar();
    void ler();
    void criar();
    void preparar();
    void escrever(const AlteracoesPendentes& pendentes, const AlteracoesPendentes::Mudancas& mudancas,
                  const std::function<QString(const QString&)>& localDe);
    // Moves the file (and its -wal and -shm) aside; the new path, or a null text.
    QString porDeLado();
    [[noreturn]] void falhar(int codigo, bool leitura) const;

    QString m_pasta;
    QString m_api;
    QString m_email;
    QString m_caminho;
    sqlite3* m_db = nullptr;
    // Prepared once the tables exist.
    sqlite3_stmt* m_apagarEdicoes = nullptr;
    sqlite3_stmt* m_apagarVaga = nullptr;
    sqlite3_stmt* m_inserirEdicao = nullptr;
    sqlite3_stmt* m_inserirVaga = nullptr;
    Guardadas m_guardadas;
    // When each pending entry was first written, by its number.
    QHash<quint64, qint64> m_horas;
    QHash<QString, QString> m_locais;
    // The spaces that have rows in the file (the others need none taken out before a write).
    QSet<QString> m_comLinhas;
    // A write failed: the next one rewrites every space.
    bool m_desatualizado = false;
    // Pages in the write-ahead log since it was last copied into the file.
    int m_paginasNoLog = 0;
    // Why the journal cannot be written at all (a damaged file that could not be moved aside).
    QString m_inutilizavel;
};
