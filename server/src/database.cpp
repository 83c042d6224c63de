/*
 * Keeps the server's records in one SQLite connection and turns rows into plain structs. Each
 * public method locks the mutex, then prepares its statements through Statement, which finalizes
 * them on scope exit and turns SQLite errors into DatabaseError. Work that spans several
 * statements runs inside a Transaction, which rolls back unless commit is reached, so an exception
 * or early return undoes it. The constructor has to bring the schema up before the other methods
 * can prepare their SQL.
 */
#include "database.h"

#include <sqlite3.h>

#include <unordered_set>
#include <utility>

namespace tuvira {
namespace {

constexpr int kSchemaVersion = 1;

// Runs at each open, so each statement has to be harmless when its table or index already exists.
// The seq columns grow with each insert, which gives the reads a stable insertion order that the
// text ids could not.
constexpr const char *kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  email         TEXT PRIMARY KEY COLLATE NOCASE,
  password_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  token_hash BLOB PRIMARY KEY,
  email      TEXT NOT NULL REFERENCES users(email) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS locations (
  seq                         INTEGER PRIMARY KEY AUTOINCREMENT,
  id                          TEXT NOT NULL UNIQUE,
  name                        TEXT NOT NULL,
  address                     TEXT NOT NULL,
  reservation_grace_minutes   INTEGER NOT NULL,
  cancellation_fee_rate       REAL NOT NULL,
  reservation_fee_rate        REAL NOT NULL,
  hourly_parking_rate         REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS parking_spaces (
  seq         INTEGER PRIMARY KEY AUTOINCREMENT,
  id          TEXT NOT NULL UNIQUE,
  location_id TEXT NOT NULL REFERENCES locations(id) ON DELETE CASCADE,
  floor       INTEGER NOT NULL,
  name        TEXT NOT NULL,
  is_occupied INTEGER NOT NULL CHECK (is_occupied IN (0, 1)),
  type        TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS parking_spaces_by_location ON parking_spaces(location_id, seq);
CREATE TABLE IF NOT EXISTS seeded_sets (
  name TEXT PRIMARY KEY
);
CREATE TABLE IF NOT EXISTS idempotency_keys (
  token_hash BLOB NOT NULL,
  key        TEXT NOT NULL,
  body_hash  BLOB NOT NULL,
  status     INTEGER NOT NULL,
  reply      TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (token_hash, key)
);
)sql";

// How long a key is remembered after its first use.
constexpr std::int64_t kKeyLifetimeSeconds = 24 * 60 * 60;

// The error text is that of the connection's latest failed call, so call this before using the
// connection again.
[[noreturn]] void fail(sqlite3 *db, const std::string &what) {
  throw DatabaseError(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void exec(sqlite3 *db, const char *sql) {
  char *message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is copied first because SQLite allocated it and it is freed before the throw.
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw DatabaseError(text);
  }
}

// Owns one prepared statement for its lifetime. Parameters count from 1 and columns from 0, and
// bind returns the object so that calls can be chained into run. A Statement must not outlive the
// connection it was prepared on.
class Statement {
public:
  Statement(sqlite3 *db, const char *sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      fail(db, "prepare");
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  Statement &bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  Statement &bind(int index, double value) {
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
  }
  // The explicit std::int64_t picks the integer overload; a plain int would be ambiguous between
  // the integer, double and bool ones.
  Statement &bind(int index, bool value) { return bind(index, std::int64_t{value ? 1 : 0}); }
  Statement &bind(int index, const std::string &value) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the argument may die before the
    // statement is stepped. The length is passed, so the text need not end at a zero byte.
    check(sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement &bind(int index, const TokenHash &value) {
    check(sqlite3_bind_blob(stmt_, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }

  // True while there is a row to read.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
      return true;
    if (rc == SQLITE_DONE)
      return false;
    fail(db_, "step");
  }
  // Steps to the end, discarding rows. Besides executing writes, this finishes a statement that
  // has already returned a row, so that it is not still pending at COMMIT.
  void run() {
    while (step()) {
    }
  }
  // SQLite refuses new bindings on a statement that has been stepped and not reset, so call this
  // before binding the next set of values. Parameters left unbound afterwards are NULL.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

  std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
  double real(int column) { return sqlite3_column_double(stmt_, column); }
  std::string blob(int column) {
    auto *data = static_cast<const char *>(sqlite3_column_blob(stmt_, column));
    // The bytes belong to SQLite and last only until the next step, reset or finalize, hence the
    // copy. NULL and a zero-length blob both come back as an empty string.
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  std::string text(int column) {
    auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }

private:
  void check(int rc) {
    if (rc != SQLITE_OK)
      fail(db_, "bind");
  }

  sqlite3 *db_;
  sqlite3_stmt *stmt_ = nullptr;
};

// Rolls back unless committed, so a failing request leaves no trace.
class Transaction {
public:
  // BEGIN IMMEDIATE takes the write lock up front, so waiting for another writer happens here and
  // not halfway through the work. If it throws, the destructor does not run and no rollback is
  // tried.
  explicit Transaction(sqlite3 *db, const char *begin = "BEGIN IMMEDIATE") : db_(db) {
    exec(db_, begin);
  }
  ~Transaction() {
    // The result is ignored because a destructor must not throw, least of all while another
    // exception is unwinding.
    if (!done_)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction &) = delete;
  Transaction &operator=(const Transaction &) = delete;
  void commit() {
    exec(db_, "COMMIT");
    // Set after COMMIT succeeds: a failed COMMIT throws with done_ still false, and the destructor
    // then rolls back.
    done_ = true;
  }

private:
  sqlite3 *db_;
  bool done_ = false;
};

// Relies on the column order id, floor, name, is_occupied, type. The SELECT in locations and the
// RETURNING list in changeSpace must both keep it.
SpaceRecord readSpace(Statement &row) {
  return SpaceRecord{row.text(0), row.integer(1), row.text(2), row.integer(3) != 0, row.text(4)};
}

} // namespace

Database::Database(const std::string &path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                           nullptr);
  // SQLite usually hands back a handle even when opening fails, so the message is read from it
  // before it is closed. Closing a null handle does nothing.
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DatabaseError("cannot open " + path + ": " + message);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_extended_result_codes(db_, 1);
    exec(db_, "PRAGMA foreign_keys = ON");

    int current = 0;
    {
      // A new file reports version 0 and passes the check below. The inner scope finalizes this
      // statement before the schema transaction starts.
      Statement version(db_, "PRAGMA user_version");
      if (version.step())
        current = static_cast<int>(version.integer(0));
    }
    if (current > kSchemaVersion)
      throw DatabaseError(path + " was written by a newer tuvira-api (schema version " +
                          std::to_string(current) + ")");
    Transaction tx(db_);
    exec(db_, kSchema);
    exec(db_, "PRAGMA user_version = 1");
    tx.commit();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the handle is closed here. By now
    // unwinding has already finalized the statement and rolled back the transaction.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Database::~Database() { sqlite3_close(db_); }

std::optional<StoredUser> Database::findUser(const std::string &email) {
  std::lock_guard lock(mutex_);
  // The column compares ASCII letters without regard to case, so the e-mail returned is the stored
  // spelling and may differ in case from the argument.
  Statement find(db_, "SELECT email, password_hash FROM users WHERE email = ?1");
  find.bind(1, email);
  if (!find.step())
    return std::nullopt;
  return StoredUser{find.text(0), find.text(1)};
}

void Database::saveUser(const std::string &email, const std::string &passwordHash) {
  std::lock_guard lock(mutex_);
  // The delete and the upsert commit together: if either fails, the old hash and the old tokens
  // both stay.
  Transaction tx(db_);
  Statement endSessions(db_, "DELETE FROM tokens WHERE email = ?1");
  endSessions.bind(1, email).run();
  Statement save(db_, "INSERT INTO users (email, password_hash) VALUES (?1, ?2) "
                      "ON CONFLICT (email) DO UPDATE SET password_hash = excluded.password_hash");
  save.bind(1, email).bind(2, passwordHash).run();
  tx.commit();
}

void Database::addToken(const TokenHash &hash, const std::string &email, std::int64_t expiresAt) {
  std::lock_guard lock(mutex_);
  Statement add(db_, "INSERT INTO tokens (token_hash, email, expires_at) VALUES (?1, ?2, ?3)");
  add.bind(1, hash).bind(2, email).bind(3, expiresAt).run();
}

std::optional<std::string> Database::tokenOwner(const TokenHash &hash, std::int64_t now) {
  std::lock_guard lock(mutex_);
  // A token with expires_at 1000 is accepted at 999 and refused at 1000, the same moment from
  // which removeExpiredTokens deletes it.
  Statement find(db_, "SELECT email FROM tokens WHERE token_hash = ?1 AND expires_at > ?2");
  find.bind(1, hash).bind(2, now);
  if (!find.step())
    return std::nullopt;
  return find.text(0);
}

void Database::removeExpiredTokens(std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement remove(db_, "DELETE FROM tokens WHERE expires_at <= ?1");
  remove.bind(1, now).run();
}

std::vector<LocationRecord> Database::locations(const std::vector<std::string> &ids,
                                                bool withSpaces) {
  // As a set, repeated ids yield one record each, and ids that match no location are silently
  // skipped.
  std::unordered_set<std::string> wanted(ids.begin(), ids.end());
  std::lock_guard lock(mutex_);
  // A plain BEGIN suffices for reading. It makes both queries see one snapshot, so a write from
  // another process cannot fall between the locations and their spaces.
  Transaction tx(db_, "BEGIN");
  Statement all(db_, "SELECT id, name, address, reservation_grace_minutes, cancellation_fee_rate, "
                     "reservation_fee_rate, hourly_parking_rate FROM locations ORDER BY seq");
  std::vector<LocationRecord> result;
  while (all.step()) {
    std::string id = all.text(0);
    if (!wanted.empty() && !wanted.contains(id))
      continue;
    result.push_back(LocationRecord{std::move(id), all.text(1), all.text(2), all.integer(3),
                                    all.real(4), all.real(5), all.real(6), {}});
  }
  if (withSpaces) {
    Statement spaces(db_, "SELECT id, floor, name, is_occupied, type FROM parking_spaces "
                          "WHERE location_id = ?1 ORDER BY seq");
    for (auto &location : result) {
      spaces.reset();
      spaces.bind(1, location.id);
      while (spaces.step())
        location.spaces.push_back(readSpace(spaces));
    }
  }
  tx.commit();
  return result;
}

// Takes no lock and opens no transaction: the caller must hold mutex_ and have a Transaction open.
// A duplicate id breaks a UNIQUE constraint and throws, and the caller's rollback then removes the
// rows inserted before it.
void Database::insertLocation(const LocationRecord &location) {
  Statement add(db_, "INSERT INTO locations (id, name, address, reservation_grace_minutes, "
                     "cancellation_fee_rate, reservation_fee_rate, hourly_parking_rate) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  add.bind(1, location.id)
      .bind(2, location.name)
      .bind(3, location.address)
      .bind(4, location.graceMinutes)
      .bind(5, location.cancellationFeeRate)
      .bind(6, location.reservationFeeRate)
      .bind(7, location.hourlyParkingRate)
      .run();
  Statement addSpace(db_, "INSERT INTO parking_spaces (id, location_id, floor, name, "
                          "is_occupied, type) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (const auto &space : location.spaces) {
    addSpace.reset();
    addSpace.bind(1, space.id)
        .bind(2, location.id)
        .bind(3, space.floor)
        .bind(4, space.name)
        .bind(5, space.occupied)
        .bind(6, space.type)
        .run();
  }
}

void Database::addLocation(const LocationRecord &location) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  insertLocation(location);
  tx.commit();
}

std::optional<EarlierAnswer> Database::addLocationOnce(const KeyedRequest &request,
                                                      const LocationRecord &location, int status,
                                                      const std::string &reply, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  Statement forget(db_, "DELETE FROM idempotency_keys WHERE created_at <= ?1");
  // Purging before the lookup makes an expired key count as unused. With now at 100000 the cutoff
  // is 13600: a key created at 13600 goes, one from 13601 stays.
  forget.bind(1, now - kKeyLifetimeSeconds).run();
  Statement find(db_, "SELECT body_hash, status, reply FROM idempotency_keys "
                      "WHERE token_hash = ?1 AND key = ?2");
  find.bind(1, request.token).bind(2, request.key);
  if (find.step()) {
    EarlierAnswer earlier;
    // Both hashes are compared as raw byte strings. On a mismatch the status stays 0 and the reply
    // empty, so the caller must look at sameBody first.
    earlier.sameBody = find.blob(0) == std::string(request.body.begin(), request.body.end());
    if (earlier.sameBody) {
      earlier.status = static_cast<int>(find.integer(1));
      earlier.reply = find.text(2);
    }
    // The row's values are already copied out, so the query can be finished before the commit,
    // which also keeps the purge above.
    find.run();
    tx.commit();
    return earlier;
  }
  // The location and its key are stored in one transaction. If either insert fails, neither
  // remains, and the same key can be used again.
  insertLocation(location);
  Statement keep(db_, "INSERT INTO idempotency_keys (token_hash, key, body_hash, status, reply, "
                      "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  keep.bind(1, request.token)
      .bind(2, request.key)
      .bind(3, request.body)
      .bind(4, std::int64_t{status})
      .bind(5, reply)
      .bind(6, now)
      .run();
  tx.commit();
  return std::nullopt;
}

std::optional<SpaceRecord> Database::changeSpace(const std::string &id, const SpaceChange &change) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  // CASE sees the type stored before the update. With ?6 true, a stored 'Electric' or 'Combustion'
  // is replaced by ?5 and other kinds stay; with ?6 false, ?5 is always written.
  Statement update(db_, "UPDATE parking_spaces SET floor = ?2, name = ?3, is_occupied = ?4, "
                        "type = CASE WHEN ?6 AND type NOT IN ('Electric', 'Combustion') "
                        "THEN type ELSE ?5 END "
                        "WHERE id = ?1 RETURNING id, floor, name, is_occupied, type");
  update.bind(1, id)
      .bind(2, change.floor)
      .bind(3, change.name)
      .bind(4, change.occupied)
      .bind(5, change.type)
      .bind(6, change.keepKindOfGroup);
  // No row means the id matched nothing; returning here rolls back an update that changed nothing.
  if (!update.step())
    return std::nullopt;
  SpaceRecord space = readSpace(update);
  // The first step returned the changed row but left the statement pending, and SQLite refuses to
  // commit while a write is pending. The row is read before this because finishing the statement
  // discards it.
  update.run();
  tx.commit();
  return space;
}

bool Database::addOnce(const std::string &setName, const std::vector<LocationRecord> &locations) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  Statement mark(db_, "INSERT INTO seeded_sets (name) VALUES (?1) ON CONFLICT DO NOTHING");
  mark.bind(1, setName).run();
  // The count is 1 when the name was new and 0 when the conflict clause skipped it. It must be
  // read before the inserts below overwrite it. Mark and locations commit together, so a failed
  // insert also removes the mark and the set can be tried again.
  if (sqlite3_changes(db_) == 0)
    return false;
  for (const auto &location : locations)
    insertLocation(location);
  tx.commit();
  return true;
}

} // namespace tuvira
