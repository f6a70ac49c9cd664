/*
 * Keeps dated text records in one SQLite table, with a version per table name in a shared table,
 * record_tables. Construction opens the file, reads the stored version, moves a misshapen table
 * aside, creates what is missing and then migrates older rows, in that order. If the file cannot
 * be used, the same table is built in memory; if that fails too, the handle is null, appends
 * return 0 and reads come back empty. Appends and reads go through short-lived prepared statements
 * on that one handle.
 */
#include "platform/prefs/RecordTable.h"

#include <sqlite3.h>

#include <cassert>
#include <ctime>

#include "platform/core/Log.h"

namespace kg {

namespace {

// SQL cannot bind a table name as a parameter, so the name is joined into statements unquoted.
// Only a-z and underscore pass: "played_games" does, "games2" and the empty name do not.
bool isIdentifier(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    if (db != nullptr) rc_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would hold the same handle and finalize it twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // A null database leaves rc_ at SQLITE_ERROR, so callers need only this one test before they
  // bind or step.
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

bool exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

RecordTable::RecordTable(const std::string& path, std::string name, int version, Migration migrate)
    : name_(std::move(name)), version_(version), migrate_(std::move(migrate)) {
  assert(isIdentifier(name_) && "a record table's name is a fixed identifier");
  std::string why;
  if (!open(path, why)) {
    logWarning("history: cannot use " + path + " (" + why + "); " + name_ +
               " is kept in memory for this run and will not be saved");
    // SQLite can hand back a handle even when opening fails, so it is released before db_ is
    // reused. Closing null does nothing.
    sqlite3_close(db_);
    db_ = nullptr;
    // Must be set before ensureTable runs: the memory database has no record_tables, and this flag
    // makes ensureTable skip the version row.
    inMemory_ = true;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        !ensureTable(why)) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
}

RecordTable::~RecordTable() { sqlite3_close(db_); }

bool RecordTable::open(const std::string& path, std::string& why) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    return false;
  }
  // Waits up to two seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // The key table's connection already chose the journal; ours follows it.
  exec(db_, "PRAGMA synchronous=FULL");
  if (!exec(db_, "CREATE TABLE IF NOT EXISTS record_tables(name TEXT PRIMARY KEY NOT NULL, version INTEGER NOT NULL)")) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  const int stored = storedVersion();
  // Must come before ensureTable, whose CREATE TABLE IF NOT EXISTS would accept a table of the
  // wrong shape as it stands.
  if (!shapeIsOurs()) setAside();
  if (!ensureTable(why)) return false;
  // Zero means no version was on record, and ensureTable has just written the current one. A
  // stored version equal to or above version_ is left alone.
  if (stored != 0 && stored < version_) runMigrations(stored);
  return true;
}

int RecordTable::storedVersion() const {
  Statement st(db_, "SELECT version FROM record_tables WHERE name = ?1");
  if (!st.ok()) return 0;
  sqlite3_bind_text(st.get(), 1, name_.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
}

bool RecordTable::shapeIsOurs() const {
  // Exactly our three columns, no trigger that could refuse or rewrite our writes, and the rows
  // can be read to the end.
  Statement info(db_, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  if (!info.ok()) return false;
  sqlite3_bind_text(info.get(), 1, name_.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::string> columns;
  while (sqlite3_step(info.get()) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
    columns.emplace_back(text != nullptr ? text : "");
  }
  if (columns.empty()) return true;  // a missing table is simply made again
  if (columns != std::vector<std::string>{"id", "created", "body"}) return false;
  Statement triggers(db_, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1");
  if (!triggers.ok()) return false;
  sqlite3_bind_text(triggers.get(), 1, name_.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(triggers.get()) != SQLITE_ROW || sqlite3_column_int(triggers.get(), 0) != 0) return false;
  Statement all(db_, "SELECT id, created, body FROM " + name_);
  if (!all.ok()) return false;
  int rc = SQLITE_ROW;
  // Damage deep in the table shows only when the reading gets there, so the rows are stepped
  // through and dropped. Any end other than SQLITE_DONE counts as unreadable.
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
  }
  return rc == SQLITE_DONE;
}

// Frees the name for ensureTable. A rename keeps the old rows in the same file, for example as
// games_damaged_1700000000, and takes the table's triggers with it; dropping the table, which
// loses the rows, is tried only when the rename fails.
void RecordTable::setAside() {
  const std::string aside = name_ + "_damaged_" + std::to_string(std::time(nullptr));
  if (exec(db_, "ALTER TABLE " + name_ + " RENAME TO " + aside)) {
    logWarning("history: the table " + name_ + " was not readable; kept it as " + aside +
               " and started a fresh one (settings and records are untouched)");
  } else if (exec(db_, "DROP TABLE " + name_)) {
    logWarning("history: the table " + name_ + " was not readable and could not be renamed; started a fresh one");
  }
  recovered_ = true;
}

bool RecordTable::ensureTable(std::string& why) {
  // AUTOINCREMENT never hands out an id twice, even after a migration deletes the newest row, so
  // ordering by id is ordering by insertion.
  const std::string create = "CREATE TABLE IF NOT EXISTS " + name_ +
                             "(id INTEGER PRIMARY KEY AUTOINCREMENT, created INTEGER NOT NULL, body TEXT NOT NULL)";
  if (!exec(db_, create)) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  if (inMemory_) return true;
  // OR IGNORE keeps an existing row: with 1 stored and version_ 3 it stays 1 until runMigrations
  // has converted the records.
  Statement st(db_, "INSERT OR IGNORE INTO record_tables(name, version) VALUES(?1, ?2)");
  if (!st.ok()) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  sqlite3_bind_text(st.get(), 1, name_.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st.get(), 2, version_);
  if (sqlite3_step(st.get()) != SQLITE_DONE) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

// Converts the rows and raises the version in one transaction, so a rollback leaves both old and
// the next open tries again.
void RecordTable::runMigrations(int stored) {
  if (!exec(db_, "BEGIN IMMEDIATE")) return;
  bool ok = true;
  if (migrate_) {
    std::vector<StoredRecord> rows = readAll();
    for (const StoredRecord& row : rows) {
      // Called once per row with the stored version, so it must go the whole way: from 1 to 3 in
      // one call, not by way of 2. An empty result deletes the row.
      const std::string body = migrate_(stored, row.body);
      Statement st(db_, body.empty() ? "DELETE FROM " + name_ + " WHERE id = ?1"
                                     : "UPDATE " + name_ + " SET body = ?2 WHERE id = ?1");
      if (!st.ok()) {
        ok = false;
        break;
      }
      sqlite3_bind_int64(st.get(), 1, row.id);
      if (!body.empty()) sqlite3_bind_text(st.get(), 2, body.c_str(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
      ok = sqlite3_step(st.get()) == SQLITE_DONE;
      if (!ok) break;
    }
  }
  if (ok) {
    Statement st(db_, "UPDATE record_tables SET version = ?2 WHERE name = ?1");
    ok = st.ok();
    if (ok) {
      sqlite3_bind_text(st.get(), 1, name_.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(st.get(), 2, version_);
      ok = sqlite3_step(st.get()) == SQLITE_DONE;
    }
  }
  exec(db_, ok ? "COMMIT" : "ROLLBACK");
  if (ok) {
    logInfo("history: " + name_ + " moved from version " + std::to_string(stored) + " to " + std::to_string(version_));
  } else {
    logWarning("history: could not bring " + name_ + " up to version " + std::to_string(version_) +
               "; its rows stay as they were");
  }
}

// Returns the new row's id, or 0 when nothing was saved; ids in a fresh table start at 1.
std::int64_t RecordTable::append(const std::string& body, std::int64_t created) {
  Statement st(db_, "INSERT INTO " + name_ + "(created, body) VALUES(?1, ?2)");
  if (!st.ok()) {
    logWarning("history: cannot write to " + name_);
    return 0;
  }
  sqlite3_bind_int64(st.get(), 1, created);
  sqlite3_bind_text(st.get(), 2, body.c_str(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st.get()) != SQLITE_DONE) {
    logWarning(std::string("history: a record was not saved (") + sqlite3_errmsg(db_) + ")");
    return 0;
  }
  return sqlite3_last_insert_rowid(db_);
}

// The SQL must yield id, created and body in that order. A negative limit means the statement has
// no ?1 to bind.
std::vector<StoredRecord> RecordTable::select(const std::string& sql, int limit) const {
  std::vector<StoredRecord> rows;
  Statement st(db_, sql);
  if (!st.ok()) return rows;
  if (limit >= 0) sqlite3_bind_int(st.get(), 1, limit);
  while (sqlite3_step(st.get()) == SQLITE_ROW) {
    StoredRecord r;
    r.id = sqlite3_column_int64(st.get(), 0);
    r.created = sqlite3_column_int64(st.get(), 1);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
    r.body = text != nullptr ? text : "";
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<StoredRecord> RecordTable::readAll() const {
  return select("SELECT id, created, body FROM " + name_ + " ORDER BY id", -1);
}

// The inner query takes the newest rows and the outer one puts them back oldest first: with ids 1
// to 5 and count 2 it picks 5, 4 and returns 4, 5. A negative count becomes 0, since SQLite reads
// a negative LIMIT as no limit.
std::vector<StoredRecord> RecordTable::readLast(int count) const {
  return select("SELECT id, created, body FROM (SELECT id, created, body FROM " + name_ +
                    " ORDER BY id DESC LIMIT ?1) ORDER BY id",
                count < 0 ? 0 : count);
}

// Gives 0 for an empty table and also when the count cannot be read.
int RecordTable::size() const {
  Statement st(db_, "SELECT count(*) FROM " + name_);
  return st.ok() && sqlite3_step(st.get()) == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
}

}  // namespace kg
