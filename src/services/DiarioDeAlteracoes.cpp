/*
 * Keeps the pending edits of parking spaces in a SQLite file, one file for each pair of API
 * address and e-mail, so that a later run can take them up again. abrir reads an existing file
 * into m_guardadas, and assumirGuardadas ties the saved times to the numbers the entries now have.
 * From then on guardar writes each change, making the file first if there is none, and arrumar
 * copies the write-ahead log into it between edits. m_comLinhas, m_horas and m_locais mirror what
 * was written; after a failed write m_desatualizado makes the next one rewrite everything.
 */
#include "services/DiarioDeAlteracoes.h"

#include "services/FalhaDoDiario.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// 'TVDA' in the file's header, and the format of its tables.
constexpr int idDoAplicativo = 0x54564441;
// The format is also written as user_version in `esquema` and as the 'formato' row in criar, so a
// new format changes all three. verificar compares this constant with user_version and turns away
// a file with another number; nothing converts it.
constexpr int formato = 1;
// How long a write waits for another connection to let the file go.
constexpr int esperaPorBloqueio = 200;
// Pages of the write-ahead log past which it is copied into the file at once (about 40 MB).
constexpr int maximoNoLog = 10000;

constexpr const char* esquema = R"sql(
CREATE TABLE diario (chave TEXT PRIMARY KEY, valor TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE edicoes (
    numero INTEGER PRIMARY KEY,
    vaga TEXT NOT NULL,
    andar INTEGER NOT NULL,
    nome TEXT NOT NULL,
    ocupada INTEGER NOT NULL,
    tipo TEXT NOT NULL,
    feita_em INTEGER NOT NULL,
    sem_resposta INTEGER NOT NULL
);
CREATE INDEX edicoes_por_vaga ON edicoes (vaga);
CREATE TABLE vagas (
    id TEXT PRIMARY KEY,
    local TEXT,
    base_andar INTEGER, base_nome TEXT, base_ocupada INTEGER, base_tipo TEXT,
    conflito_andar INTEGER, conflito_nome TEXT, conflito_ocupada INTEGER, conflito_tipo TEXT,
    recusa TEXT
) WITHOUT ROWID;
PRAGMA application_id = 1414939713;
PRAGMA user_version = 1;
)sql";
// SQL text needs the number in decimal: 0x54564441 is 1414939713. The check compares the constant
// with this literal, not with the text above, so a new id must be typed in all three places.
static_assert(idDoAplicativo == 1414939713);

// The pointer is fetched before the length, the order SQLite recommends, so that the length
// belongs to the bytes just returned.
QString texto(sqlite3_stmt* comando, int coluna) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(comando, coluna));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(comando, coluna));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, as `utf8` is gone when this returns. A null
// QString is bound as empty text, not as NULL, so callers that mean NULL test isNull first.
void ligarTexto(sqlite3_stmt* comando, int posicao, const QString& valor) {
    const QByteArray utf8 = valor.toUtf8();
    sqlite3_bind_text(comando, posicao, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// A space's value in four columns from `coluna` on; none when they are null.
std::optional<ParkingSpaceModel> vagaEm(sqlite3_stmt* comando, int coluna, const QString& id) {
    if (sqlite3_column_type(comando, coluna) == SQLITE_NULL) {
        return std::nullopt;
    }
    return ParkingSpaceModel(id, sqlite3_column_int64(comando, coluna), texto(comando, coluna + 1),
                             sqlite3_column_int(comando, coluna + 2) != 0, texto(comando, coluna + 3));
}

// Fills four positions in the order floor, name, occupied, kind, the same that vagaEm reads; the
// SQL texts must name their columns in that order. A null `vaga` becomes four nulls, which vagaEm
// reads back as no value.
void ligarVaga(sqlite3_stmt* comando, int posicao, const ParkingSpaceModel* vaga) {
    if (!vaga) {
        for (int i = 0; i < 4; ++i) {
            sqlite3_bind_null(comando, posicao + i);
        }
        return;
    }
    sqlite3_bind_int64(comando, posicao, vaga->floor());
    ligarTexto(comando, posicao + 1, vaga->name());
    sqlite3_bind_int(comando, posicao + 2, vaga->isOccupied() ? 1 : 0);
    ligarTexto(comando, posicao + 3, vaga->type());
}

}  // namespace

// A statement prepared for one use, finalized when it goes.
class DiarioDeAlteracoes::Comando {
public:
    // `leitura` only chooses whether a failure is reported as one of reading or of writing. A
    // throw here skips the destructor, but leaks nothing: a failed prepare leaves no statement to
    // finalize.
    Comando(const DiarioDeAlteracoes& diario, const char* sql, bool leitura) : m_diario(diario), m_leitura(leitura) {
        if (const int codigo = sqlite3_prepare_v2(diario.m_db, sql, -1, &m_comando, nullptr); codigo != SQLITE_OK) {
            diario.falhar(codigo, leitura);
        }
    }
    ~Comando() { sqlite3_finalize(m_comando); }
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;

    // Whether a row came.
    bool passo() {
        const int codigo = sqlite3_step(m_comando);
        if (codigo == SQLITE_ROW) {
            return true;
        }
        if (codigo != SQLITE_DONE) {
            m_diario.falhar(codigo, m_leitura);
        }
        return false;
    }
    sqlite3_stmt* operator*() const { return m_comando; }

private:
    const DiarioDeAlteracoes& m_diario;
    bool m_leitura;
    sqlite3_stmt* m_comando = nullptr;
};

qint64 DiarioDeAlteracoes::Guardadas::maisRecente() const {
    return horas.isEmpty() ? 0 : *std::max_element(horas.cbegin(), horas.cend());
}

QString DiarioDeAlteracoes::Guardadas::localMaisRecente() const {
    if (horas.isEmpty()) {
        return QString();
    }
    // `horas` runs parallel to pendentes.edicoes, as ler appends to both at once, so the position
    // of the latest time is also that of its edit. With equal times the first wins: 5, 9, 9 gives
    // position 1. A space without a saved place gives a null string.
    const auto posicao = std::max_element(horas.cbegin(), horas.cend()) - horas.cbegin();
    return locais.value(pendentes.edicoes.at(posicao).vaga.id());
}

// The path is computed from the members, since the parameters have been moved from by then. The
// e-mail is kept in lower case, so that the same address typed with other capitals leads to the
// same file and passes the owner check in verificar.
DiarioDeAlteracoes::DiarioDeAlteracoes(QString pasta, QString api, QString email)
    : m_pasta(std::move(pasta)), m_api(std::move(api)), m_email(std::move(email).toLower()),
      m_caminho(QDir(m_pasta).filePath(nomeDoArquivo(m_api, m_email))) {}

DiarioDeAlteracoes::~DiarioDeAlteracoes() {
    fechar();
}

// The line break between the two parts keeps pairs apart that would join into the same text, such
// as "ab" + "c" and "a" + "bc". Half of the SHA-256 is used: 16 bytes, 32 hex digits in the name.
// A change here makes existing journals impossible to find.
QString DiarioDeAlteracoes::nomeDoArquivo(const QString& api, const QString& email) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(api.toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(email.toLower().toUtf8());
    return QStringLiteral("alteracoes-") + QString::fromLatin1(hash.result().left(16).toHex()) +
           QStringLiteral(".sqlite3");
}

// Always throws. The system's error number is read from the open connection, so this must run
// before fechar and before another call on the connection replaces it.
void DiarioDeAlteracoes::falhar(int codigo, bool leitura) const {
    const int numero = m_db ? sqlite3_system_errno(m_db) : 0;
    throw FalhaDoDiario(leitura ? FalhaDoDiario::Etapa::Leitura : FalhaDoDiario::Etapa::Escrita, codigo,
                        FalhaDoDiario::motivoDe(codigo, numero));
}

// Can be called at any time and more than once: finalizing a null statement does nothing, and each
// pointer is cleared. The statements go first because they belong to the connection.
void DiarioDeAlteracoes::fechar() {
    for (sqlite3_stmt** comando : {&m_apagarEdicoes, &m_apagarVaga, &m_inserirEdicao, &m_inserirVaga}) {
        sqlite3_finalize(*comando);
        *comando = nullptr;
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// Opens the file and sets up the connection. After a throw m_db may still hold a handle, which
// SQLite can return even for a failed open; both callers, abrir and guardar, then call fechar.
// With SQLITE_OPEN_NOMUTEX the connection must not be used by two threads at the same time.
void DiarioDeAlteracoes::conectar(bool criar) {
    const QByteArray caminho = QFile::encodeName(m_caminho);
    const int flags = SQLITE_OPEN_READWRITE | (criar ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    const int codigo = sqlite3_open_v2(caminho.constData(), &m_db, flags, nullptr);
    if (codigo != SQLITE_OK) {
        falhar(codigo, !criar);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, esperaPorBloqueio);
    if (!criar) {
        // Checked before anything is written to it: a file that is not this journal stays
        // exactly as it was found.
        verificar();
    }
    {
        // Also the first read of the file: a file that is not SQLite, or locked, fails here.
        Comando modo(*this, "PRAGMA journal_mode = WAL", !criar);
        if (!modo.passo() || texto(*modo, 0) != QLatin1String("wal")) {
            falhar(SQLITE_BUSY, !criar);
        }
    }
    // With a write-ahead log, FULL syncs the log at each commit; under NORMAL a power cut could
    // take back the latest commits.
    Comando sincrono(*this, "PRAGMA synchronous = FULL", !criar);
    sincrono.passo();
    // The log is copied into the file when the administrator pauses (arrumar), not in the
    // middle of an edit; past a size it is copied at once all the same.
    Comando semCopia(*this, "PRAGMA wal_autocheckpoint = 0", !criar);
    semCopia.passo();
    sqlite3_wal_hook(
        m_db,
        [](void* diario, sqlite3*, const char*, int paginas) {
            static_cast<DiarioDeAlteracoes*>(diario)->m_paginasNoLog = paginas;
            return SQLITE_OK;
        },
        this);
}

// A passive checkpoint copies what it can without waiting for other connections. The count goes to
// 0 whatever the result, so a second call does nothing until another commit reports the log's size
// again.
void DiarioDeAlteracoes::arrumar() {
    if (m_db && m_paginasNoLog > 0) {
        // A failure here shows at the next write, if it lasts.
        sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        m_paginasNoLog = 0;
    }
}

void DiarioDeAlteracoes::verificar() {
    int id = 0;
    int versao = 0;
    int tabelas = 0;
    {
        Comando c(*this, "PRAGMA application_id", true);
        id = c.passo() ? sqlite3_column_int(*c, 0) : 0;
    }
    {
        Comando c(*this, "PRAGMA user_version", true);
        versao = c.passo() ? sqlite3_column_int(*c, 0) : 0;
    }
    {
        Comando c(*this, "SELECT count(*) FROM sqlite_schema", true);
        tabelas = c.passo() ? sqlite3_column_int(*c, 0) : 0;
    }
    // A file with no id and no tables is one whose creation never committed, and is called
    // incomplete. Another program's database, say with id 0 and 3 tables, gets the second text.
    if (id != idDoAplicativo || versao != formato) {
        throw FalhaDoDiario(FalhaDoDiario::Etapa::Leitura, 0,
                            tabelas == 0 && id == 0
                                ? QStringLiteral("o arquivo está incompleto")
                                : QStringLiteral("o arquivo não é um diário de alterações deste programa"));
    }
    {
        Comando c(*this, "PRAGMA quick_check", true);
        // quick_check answers with the single row "ok", or with rows that describe the damage; the
        // first row is enough to tell.
        if (!c.passo() || texto(*c, 0) != QLatin1String("ok")) {
            falhar(SQLITE_CORRUPT, true);
        }
    }
    QString api;
    QString email;
    Comando c(*this, "SELECT chave, valor FROM diario", true);
    while (c.passo()) {
        const QString chave = texto(*c, 0);
        if (chave == QLatin1String("api")) {
            api = texto(*c, 1);
        } else if (chave == QLatin1String("email")) {
            email = texto(*c, 1);
        }
    }
    if (api != m_api || email != m_email) {
        throw FalhaDoDiario(FalhaDoDiario::Etapa::Leitura, 0,
                            QStringLiteral("o arquivo pertence a outro acesso"));
    }
}

// Reads into a local and replaces the members only at the end, so a failure halfway leaves no
// partial list. The spaces are read before the edits because each edit is checked against them.
void DiarioDeAlteracoes::ler() {
    Guardadas lidas;
    {
        Comando c(*this,
                  "SELECT id, local, base_andar, base_nome, base_ocupada, base_tipo,"
                  " conflito_andar, conflito_nome, conflito_ocupada, conflito_tipo, recusa FROM vagas",
                  true);
        while (c.passo()) {
            const QString id = texto(*c, 0);
            VagasModel::Recuperadas::Vaga vaga;
            vaga.base = vagaEm(*c, 2, id);
            vaga.conflito = vagaEm(*c, 6, id);
            if (sqlite3_column_type(*c, 10) != SQLITE_NULL) {
                vaga.recusa = texto(*c, 10);
            }
            if (sqlite3_column_type(*c, 1) != SQLITE_NULL) {
                lidas.locais.insert(id, texto(*c, 1));
            }
            lidas.pendentes.vagas.insert(id, std::move(vaga));
        }
    }
    // The order of `numero` is the order of the edits. The number itself is not read: the entries
    // get theirs from the caller, and assumirGuardadas matches them by position.
    Comando c(*this,
              "SELECT vaga, andar, nome, ocupada, tipo, feita_em, sem_resposta FROM edicoes ORDER BY numero",
              true);
    while (c.passo()) {
        const QString id = texto(*c, 0);
        // escrever writes an edit and its space's row in one transaction, so an edit without that
        // row is treated as damage to the file.
        if (!lidas.pendentes.vagas.contains(id)) {
            throw FalhaDoDiario(FalhaDoDiario::Etapa::Leitura, SQLITE_CORRUPT, FalhaDoDiario::motivoDe(SQLITE_CORRUPT));
        }
        lidas.pendentes.edicoes.append({ParkingSpaceModel(id, sqlite3_column_int64(*c, 1), texto(*c, 2),
                                                          sqlite3_column_int(*c, 3) != 0, texto(*c, 4)),
                                        sqlite3_column_int(*c, 6) != 0});
        lidas.horas.append(sqlite3_column_int64(*c, 5));
    }
    m_guardadas = std::move(lidas);
    m_locais = m_guardadas.locais;
    m_comLinhas.clear();
    for (auto vaga = m_guardadas.pendentes.vagas.cbegin(); vaga != m_guardadas.pendentes.vagas.cend(); ++vaga) {
        m_comLinhas.insert(vaga.key());
    }
}

// Starts from an empty state, then loads the file if there is one. If it cannot be used it is
// moved aside and the reason is thrown, and the journal can still be written: the next guardar
// makes a new file.
void DiarioDeAlteracoes::abrir() {
    fechar();
    m_guardadas = Guardadas();
    m_locais.clear();
    m_horas.clear();
    m_comLinhas.clear();
    if (!QFileInfo::exists(m_caminho)) {
        return;  // made on the first write
    }
    try {
        // With a -wal beside it, an empty main file may still have its contents in the log, so it
        // is opened like any other.
        if (QFileInfo(m_caminho).size() == 0 && !QFileInfo::exists(m_caminho + QStringLiteral("-wal"))) {
            // Made, and cut short before its first write ended: nothing was kept in it. Its
            // tables come with the next write.
            return;
        }
        conectar(false);
        ler();
        preparar();
    } catch (const FalhaDoDiario& falha) {
        // The connection is closed before porDeLado renames the file, as SQLite must not have it
        // open under a name that changes.
        fechar();
        m_guardadas = Guardadas();
        m_locais.clear();
        const QString ao = porDeLado();
        QString motivo = falha.text();
        if (ao.isNull()) {
            // Makes guardar refuse to write from here on, so that the file that could not be moved
            // is left alone.
            m_inutilizavel = motivo;
            motivo += QStringLiteral("; o arquivo não pôde ser posto de lado");
        } else {
            motivo += QStringLiteral("; o arquivo foi guardado como ") + ao;
        }
        throw FalhaDoDiario(FalhaDoDiario::Etapa::Leitura, falha.codigo(), motivo);
    }
}

// Returns the new path, or a null string if the main file could not be renamed. The log and its
// index take the new name plus their own suffix, which is where SQLite looks for them if the
// renamed file is opened. The milliseconds in the name keep files set aside one after the other
// apart.
QString DiarioDeAlteracoes::porDeLado() {
    const QString destino =
        m_caminho + QStringLiteral(".ilegivel-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!QFile::rename(m_caminho, destino)) {
        return QString();
    }
    for (const QLatin1String sufixo : {QLatin1String("-wal"), QLatin1String("-shm")}) {
        if (QFileInfo::exists(m_caminho + sufixo)) {
            QFile::rename(m_caminho + sufixo, destino + sufixo);
        }
    }
    return destino;
}

void DiarioDeAlteracoes::criar() {
    // Tables and the owner's data in one transaction: a file cut short has none of them.
    char* erro = nullptr;
    const QByteArray sql = QByteArray("BEGIN IMMEDIATE;") + esquema;
    // The transaction begun in this text stays open past the call, so that the owner's rows below
    // join it.
    int codigo = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &erro);
    sqlite3_free(erro);
    if (codigo == SQLITE_OK) {
        sqlite3_stmt* dono = nullptr;
        codigo = sqlite3_prepare_v2(m_db, "INSERT INTO diario (chave, valor) VALUES ('formato', '1'), ('api', ?), ('email', ?)",
                                    -1, &dono, nullptr);
        if (codigo == SQLITE_OK) {
            ligarTexto(dono, 1, m_api);
            ligarTexto(dono, 2, m_email);
            codigo = sqlite3_step(dono) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(m_db);
        }
        sqlite3_finalize(dono);
    }
    if (codigo == SQLITE_OK) {
        codigo = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (codigo != SQLITE_OK) {
        // Read before the ROLLBACK, which could replace it. With the connection then closed, the
        // next guardar starts the creation over.
        const int numero = sqlite3_system_errno(m_db);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        fechar();
        throw FalhaDoDiario(FalhaDoDiario::Etapa::Escrita, codigo, FalhaDoDiario::motivoDe(codigo, numero));
    }
    preparar();
}

// Needs the tables to exist, since preparing a statement resolves their names; hence it comes
// after ler in abrir and after the COMMIT in criar. The persistent flag tells SQLite that the
// statements are kept for long: escrever reuses them until fechar.
void DiarioDeAlteracoes::preparar() {
    const auto preparo = [this](const char* sql, sqlite3_stmt** comando) {
        if (const int codigo = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, comando, nullptr);
            codigo != SQLITE_OK) {
            falhar(codigo, false);
        }
    };
    preparo("DELETE FROM edicoes WHERE vaga = ?", &m_apagarEdicoes);
    preparo("DELETE FROM vagas WHERE id = ?", &m_apagarVaga);
    preparo("INSERT INTO edicoes (numero, vaga, andar, nome, ocupada, tipo, feita_em, sem_resposta)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            &m_inserirEdicao);
    preparo("INSERT INTO vagas (id, local, base_andar, base_nome, base_ocupada, base_tipo,"
            " conflito_andar, conflito_nome, conflito_ocupada, conflito_tipo, recusa)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            &m_inserirVaga);
}

// `numeros` must be in the order of the saved edits: the first number takes the first saved time,
// and so on to the end of the shorter list. A restored edit thus keeps the time it was first
// written, not that of this run.
void DiarioDeAlteracoes::assumirGuardadas(const QList<quint64>& numeros) {
    const QList<qint64>& horas = m_guardadas.horas;
    for (qsizetype i = 0; i < numeros.size() && i < horas.size(); ++i) {
        m_horas.insert(numeros.at(i), horas.at(i));
    }
    m_guardadas = Guardadas();
}

void DiarioDeAlteracoes::guardar(const AlteracoesPendentes& pendentes, const AlteracoesPendentes::Mudancas& mudancas,
                                 const std::function<QString(const QString&)>& localDe) {
    // After a failed write the call goes on even without new changes, so the whole list is tried
    // again.
    if (mudancas.vazias() && !m_desatualizado) {
        return;
    }
    if (!m_inutilizavel.isNull()) {
        throw FalhaDoDiario(FalhaDoDiario::Etapa::Escrita, 0, m_inutilizavel);
    }
    if (!m_db) {
        if (pendentes.isEmpty() && !QFileInfo::exists(m_caminho)) {
            return;  // nothing to keep, and no file yet
        }
        // The owner's alone from the start: SQLite gives its -wal and -shm the same mode.
        if (!QDir().mkpath(m_pasta)) {
            throw FalhaDoDiario(FalhaDoDiario::Etapa::Escrita, 0,
                                QStringLiteral("a pasta %1 não pôde ser criada").arg(m_pasta));
        }
        const QByteArray caminho = QFile::encodeName(m_caminho);
        // The mode given here counts only for a new file, so fchmod sets it on an existing one
        // too. The descriptor is closed before SQLite opens the file: closing it later would drop
        // the locks that this process holds on the file.
        const int arquivo = ::open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (arquivo < 0) {
            const int numero = errno;
            throw FalhaDoDiario(FalhaDoDiario::Etapa::Escrita, 0,
                                numero == ENOSPC ? FalhaDoDiario::motivoDe(SQLITE_FULL, numero)
                                                 : QString::fromLocal8Bit(strerror(numero)));
        }
        ::fchmod(arquivo, S_IRUSR | S_IWUSR);
        ::close(arquivo);
        try {
            conectar(true);
        } catch (const FalhaDoDiario&) {
            fechar();
            throw;
        }
        criar();
    }
    AlteracoesPendentes::Mudancas todas;
    todas.todas = true;
    try {
        // After a failure the mirrors in memory may differ from the file, so `todas` replaces the
        // caller's changes until a write succeeds.
        escrever(pendentes, m_desatualizado ? todas : mudancas, localDe);
    } catch (const FalhaDoDiario&) {
        m_desatualizado = true;
        throw;
    }
    m_desatualizado = false;
    if (m_paginasNoLog > maximoNoLog) {
        arrumar();
    }
}

// Writes by replacement: all rows of each changed space are deleted, then its current ones
// inserted. If a space had edits 3 and 5 and only 5 is still pending, both rows go and 5 comes
// back. Everything is in one transaction, so the file has either the old state or the new one.
void DiarioDeAlteracoes::escrever(const AlteracoesPendentes& pendentes, const AlteracoesPendentes::Mudancas& mudancas,
                                  const std::function<QString(const QString&)>& localDe) {
    const auto executar = [this](const char* sql) {
        if (const int codigo = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); codigo != SQLITE_OK) {
            falhar(codigo, false);
        }
    };
    const auto passo = [this](sqlite3_stmt* comando) {
        // The result is kept before the reset, which also runs after a failure, so that the
        // statement can be bound again for the next row.
        const int codigo = sqlite3_step(comando);
        sqlite3_reset(comando);
        sqlite3_clear_bindings(comando);
        if (codigo != SQLITE_DONE) {
            falhar(codigo, false);
        }
    };
    // IMMEDIATE takes the write lock now, so a file held by another connection fails here and not
    // halfway. It stands outside the try because there is nothing to roll back yet.
    executar("BEGIN IMMEDIATE");
    try {
        // Changed in place: a write that fails is followed by one that rewrites everything.
        QSet<QString>& comLinhas = m_comLinhas;
        if (mudancas.todas) {
            executar("DELETE FROM edicoes");
            executar("DELETE FROM vagas");
            comLinhas.clear();
        } else {
            for (const QString& id : mudancas.ids) {
                if (!comLinhas.remove(id)) {
                    continue;  // never written
                }
                ligarTexto(m_apagarEdicoes, 1, id);
                passo(m_apagarEdicoes);
                ligarTexto(m_apagarVaga, 1, id);
                passo(m_apagarVaga);
            }
        }
        const qint64 agora = QDateTime::currentMSecsSinceEpoch();
        const QList<ParkingSpaceModel>& registros = pendentes.registros();
        const QList<quint64>& numeros = pendentes.numeros();
        for (qsizetype i = 0; i < registros.size(); ++i) {
            const ParkingSpaceModel& vaga = registros.at(i);
            if (!mudancas.todas && !mudancas.ids.contains(vaga.id())) {
                continue;
            }
            const quint64 numero = numeros.at(i);
            // The time is set when an entry is first written and reused after that, so rewriting
            // the rows does not make an old edit look recent.
            auto hora = m_horas.find(numero);
            if (hora == m_horas.end()) {
                hora = m_horas.insert(numero, agora);
            }
            sqlite3_bind_int64(m_inserirEdicao, 1, static_cast<sqlite3_int64>(numero));
            ligarTexto(m_inserirEdicao, 2, vaga.id());
            ligarVaga(m_inserirEdicao, 3, &vaga);
            sqlite3_bind_int64(m_inserirEdicao, 7, *hora);
            // Marks the one entry, if there is one, whose number `pendentes` gives as unknown for
            // this space.
            sqlite3_bind_int(m_inserirEdicao, 8, pendentes.desconhecida(vaga.id()) == numero ? 1 : 0);
            passo(m_inserirEdicao);
        }
        const auto vaga = [&](const QString& id) {
            // The old rows are already deleted, so a space with nothing pending is dropped simply
            // by not inserting it again.
            if (!pendentes.pendente(id)) {
                m_locais.remove(id);
                return;
            }
            comLinhas.insert(id);
            // `localDe` may be empty or give a null string; the last place known for the space is
            // then written again, so that it is not lost from the file.
            QString local = localDe ? localDe(id) : QString();
            if (local.isNull()) {
                local = m_locais.value(id);
            } else {
                m_locais.insert(id, local);
            }
            ligarTexto(m_inserirVaga, 1, id);
            if (local.isNull()) {
                sqlite3_bind_null(m_inserirVaga, 2);
            } else {
                ligarTexto(m_inserirVaga, 2, local);
            }
            ligarVaga(m_inserirVaga, 3, pendentes.base(id));
            ligarVaga(m_inserirVaga, 7, pendentes.conflito(id));
            const QString recusa = pendentes.recusa(id);
            if (recusa.isNull()) {
                sqlite3_bind_null(m_inserirVaga, 11);
            } else {
                ligarTexto(m_inserirVaga, 11, recusa);
            }
            passo(m_inserirVaga);
        };
        // The marker that guardar makes for a full rewrite has no ids, so they are taken from the
        // pending list.
        if (mudancas.todas) {
            for (const QString& id : pendentes.ids()) {
                vaga(id);
            }
        } else {
            for (const QString& id : mudancas.ids) {
                vaga(id);
            }
        }
        executar("COMMIT");
    } catch (const FalhaDoDiario&) {
        // Brings back the file but not the members changed above; the full rewrite that guardar
        // does next sets them right.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // The times of entries that left the list.
    if (m_horas.size() > 2 * pendentes.size() + 64) {
        // Done only past this size, so that most writes skip the pass over the list. With 10
        // entries pending the limit is 84: the 85th time starts it, and at most 10 remain.
        QHash<quint64, qint64> horas;
        for (const quint64 numero : pendentes.numeros()) {
            if (const auto hora = m_horas.constFind(numero); hora != m_horas.cend()) {
                horas.insert(numero, *hora);
            }
        }
        m_horas = std::move(horas);
    }
}
