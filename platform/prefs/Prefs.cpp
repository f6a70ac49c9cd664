#include "platform/prefs/Prefs.h"

#include <sqlite3.h>
#include <unistd.h>
#include <pwd.h>

#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"

// The store is one table of (key, value) with no declared type on the value column, so SQLite
// keeps each value's own storage class: INTEGER for ints, REAL (a double, which holds every float
// exactly) for floats, TEXT for texts. The storage class is the kind; a read of another kind
// gets the caller's default.
//
// Durability: journal mode WAL with synchronous=FULL. Every write runs as its own transaction
// and the WAL is synced before sqlite3_step returns, so a write that returned is on disk even
// if the process is killed the next instant. WAL costs one append and one sync per write
// (a rollback journal costs two syncs and a file delete), and the game writes single keys often
// (a counter per throw). A killed writer leaves a "-wal" file that the next open replays.

namespace kg {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

bool isDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string sqliteMessage(sqlite3* db, int rc) {
  return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// Runs one statement to the end and collects the first column of each row as text.
int queryTexts(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    rows.emplace_back(text != nullptr ? text : "");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// sqlite3_bind_text takes a null pointer as SQL NULL; an empty view must still bind as "".
void bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  assert(text.size() <= static_cast<size_t>(INT_MAX) && "preference key or text too long");
  sqlite3_bind_text(stmt, index, text.data() != nullptr ? text.data() : "",
                    static_cast<int>(text.size()), SQLITE_STATIC);
}

// One use of a kept statement: binds the key, steps once, and resets the statement when it
// goes out of scope so no read snapshot stays open between calls.
class KeyLookup {
 public:
  KeyLookup(sqlite3* db, sqlite3_stmt* stmt, std::string_view key, const std::string& path)
      : stmt_(stmt) {
    bindText(stmt_, 1, key);
    const int rc = sqlite3_step(stmt_);
    found_ = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
      logWarning("preferences: could not read \"" + std::string(key) + "\" from " + path + ": " +
                 sqlite3_errmsg(db) + "; using the default");
    }
  }
  ~KeyLookup() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  KeyLookup(const KeyLookup&) = delete;
  KeyLookup& operator=(const KeyLookup&) = delete;

  bool found() const { return found_; }
  int type() const { return sqlite3_column_type(stmt_, 0); }
  sqlite3_stmt* stmt() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
  bool found_ = false;
};

// Moves a damaged store and its journal files aside under one new name. Returns the new name,
// or an empty text (with `why` filled) when the file could not be moved.
std::string moveAside(const std::string& path, std::string& why) {
  const std::string base = path + ".damaged-" + std::to_string(std::time(nullptr));
  std::string aside = base;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) {
    aside = base + "-" + std::to_string(n);
  }
  fs::rename(path, aside, ec);
  if (ec) {
    why = "could not rename it to " + aside + ": " + ec.message();
    return {};
  }
  // A journal left beside the old file must not be replayed into the fresh store: keep it with
  // the damaged file, or failing that delete it. The shared-memory index is rebuilt anyway.
  for (const char* suffix : {"-wal", "-journal", "-shm"}) {
    const std::string side = path + suffix;
    if (!fs::exists(side, ec)) continue;
    if (std::string_view(suffix) != "-shm") fs::rename(side, aside + suffix, ec);
    if (fs::exists(side, ec)) fs::remove(side, ec);
    if (fs::exists(side, ec)) {
      why = "could not move " + side + " out of the way";
      return {};
    }
  }
  return aside;
}

}  // namespace

Prefs::Prefs(const std::string& path) : path_(path) {
  assert(!path.empty() && "Prefs needs a file path");

  std::error_code ec;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  if (ec) {
    logWarning("preferences: cannot create the folder " + folder.string() + " (" + ec.message() +
               "); settings are kept in memory for this run and will not be saved");
    openInMemory();
    return;
  }

  std::string why;
  OpenResult result = openFile(why);
  if (result == OpenResult::Damaged) {
    close();
    std::string moveWhy;
    const std::string aside = moveAside(path_, moveWhy);
    if (aside.empty()) {
      why += "; " + moveWhy;
      result = OpenResult::Failed;
    } else {
      logWarning("preferences: " + path_ + " is damaged (" + why + "); moved it to " + aside +
                 " and started a fresh store, so all settings are back to their defaults");
      recovered_ = true;
      result = openFile(why);
    }
  }
  if (result != OpenResult::Ok) {
    close();
    logWarning("preferences: cannot open " + path_ + " (" + why +
               "); settings are kept in memory for this run and will not be saved");
    openInMemory();
  }
}

Prefs::~Prefs() { close(); }

Prefs::OpenResult Prefs::openFile(std::string& why) {
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  const auto failure = [&](int code) {
    why = sqliteMessage(db_, code);
    return isDamageCode(code) ? OpenResult::Damaged : OpenResult::Failed;
  };
  if (rc != SQLITE_OK) return failure(rc);
  sqlite3_extended_result_codes(db_, 1);
  // Closing the last connection normally copies the log into the file; a file found damaged
  // must be moved aside exactly as it was, so that waits until the checks below pass.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // A second copy of the game may hold the file for a moment; wait rather than fail.
  sqlite3_busy_timeout(db_, 2000);

  // The first read of the file: a file that is not SQLite, or is cut short, fails here.
  std::vector<std::string> rows;
  rc = queryTexts(db_, "PRAGMA integrity_check", rows);
  if (rc != SQLITE_OK) return failure(rc);
  if (rows.size() != 1 || rows[0] != "ok") {
    why = "integrity check: " + (rows.empty() ? std::string("no answer") : rows[0]);
    for (char& c : why) c = c == '\n' ? ' ' : c;  // keep the warning on one line
    return OpenResult::Damaged;
  }

  rows.clear();
  rc = queryTexts(db_, "PRAGMA journal_mode=WAL", rows);
  if (rc != SQLITE_OK && isDamageCode(rc)) return failure(rc);
  if (rc != SQLITE_OK || rows.empty() || rows[0] != "wal") {
    // Still usable (a read-only file, a file system without shared memory); writes either
    // fail with a warning each or go through the rollback journal, synced just the same.
    const std::string reason = rc != SQLITE_OK ? sqliteMessage(db_, rc)
                               : rows.empty()  ? std::string("no answer")
                                               : "journal mode stays " + rows[0];
    logWarning("preferences: " + path_ + " cannot use write-ahead logging (" + reason + ")");
  }
  rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(rc);

  rows.clear();
  rc = queryTexts(db_, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                  rows);
  if (rc != SQLITE_OK) return failure(rc);
  if (rows.empty()) {
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(rc);
  }

  if (!prepareStatements(why)) {
    // Our statements only fail to compile against a table that is not ours.
    why = "not a preference store: " + why;
    return OpenResult::Damaged;
  }
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

void Prefs::openInMemory() {
  std::string why;
  int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) why = sqliteMessage(db_, rc);
  if (rc != SQLITE_OK || !prepareStatements(why)) {
    close();
    throw std::runtime_error("preferences: cannot create an in-memory store: " + why);
  }
}

bool Prefs::prepareStatements(std::string& why) {
  struct Entry {
    sqlite3_stmt** stmt;
    const char* sql;
  };
  const Entry entries[] = {
      {&selectStmt_, "SELECT value FROM prefs WHERE key = ?1"},
      {&upsertStmt_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)"},
      {&deleteStmt_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAllStmt_, "DELETE FROM prefs"},
  };
  for (const Entry& entry : entries) {
    const int rc =
        sqlite3_prepare_v3(db_, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.stmt, nullptr);
    if (rc != SQLITE_OK) {
      why = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

void Prefs::close() {
  for (sqlite3_stmt** stmt : {&selectStmt_, &upsertStmt_, &deleteStmt_, &deleteAllStmt_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  // With every statement finalized this cannot be refused; it also checkpoints the WAL.
  sqlite3_close(db_);
  db_ = nullptr;
}

void Prefs::runWrite(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    logWarning("preferences: could not " + std::string(what) + " \"" + std::string(key) +
               "\" in " + path_ + ": " + sqlite3_errmsg(db_) + "; the stored value is unchanged");
    // Some errors (disk full, I/O) may leave the implicit transaction open; end it so the
    // next write starts clean.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

int Prefs::getInt(std::string_view key, int def) const {
  const KeyLookup lookup(db_, selectStmt_, key, path_);
  if (!lookup.found() || lookup.type() != SQLITE_INTEGER) return def;
  const sqlite3_int64 value = sqlite3_column_int64(lookup.stmt(), 0);
  // Only a file edited by hand holds integers wider than the game writes.
  if (value < INT_MIN || value > INT_MAX) return def;
  return static_cast<int>(value);
}

float Prefs::getFloat(std::string_view key, float def) const {
  const KeyLookup lookup(db_, selectStmt_, key, path_);
  if (!lookup.found() || lookup.type() != SQLITE_FLOAT) return def;
  const double value = sqlite3_column_double(lookup.stmt(), 0);
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return def;
  return static_cast<float>(value);
}

std::string Prefs::getString(std::string_view key, std::string_view def) const {
  const KeyLookup lookup(db_, selectStmt_, key, path_);
  if (!lookup.found() || lookup.type() != SQLITE_TEXT) return std::string(def);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(lookup.stmt(), 0));
  const int bytes = sqlite3_column_bytes(lookup.stmt(), 0);
  return text != nullptr ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

bool Prefs::hasKey(std::string_view key) const {
  return KeyLookup(db_, selectStmt_, key, path_).found();
}

void Prefs::setInt(std::string_view key, int value) {
  bindText(upsertStmt_, 1, key);
  sqlite3_bind_int(upsertStmt_, 2, value);
  runWrite(upsertStmt_, "save", key);
}

void Prefs::setFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    // SQLite has no NaN (it would store NULL); keep the old value rather than lose it.
    logWarning("preferences: refused to save NaN as \"" + std::string(key) + "\" in " + path_ +
               "; the stored value is unchanged");
    return;
  }
  bindText(upsertStmt_, 1, key);
  sqlite3_bind_double(upsertStmt_, 2, static_cast<double>(value));
  runWrite(upsertStmt_, "save", key);
}

void Prefs::setString(std::string_view key, std::string_view value) {
  bindText(upsertStmt_, 1, key);
  bindText(upsertStmt_, 2, value);
  runWrite(upsertStmt_, "save", key);
}

void Prefs::deleteKey(std::string_view key) {
  bindText(deleteStmt_, 1, key);
  runWrite(deleteStmt_, "delete", key);
}

void Prefs::deleteAll() { runWrite(deleteAllStmt_, "delete", "all keys"); }

std::string defaultDataDir() {
  const auto trimmed = [](std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir == "/") dir.clear();  // "/" + "/keglaro" must not become "//keglaro"
    return dir;
  };
  // Relative values are invalid by the XDG base directory rules and are ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return trimmed(xdg) + "/keglaro";

  const char* home = std::getenv("HOME");
  std::string homeDir = home != nullptr ? home : "";
  if (homeDir.empty()) {
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
      homeDir = entry->pw_dir;
    }
  }
  if (homeDir.empty()) {
    logWarning("preferences: neither XDG_DATA_HOME nor HOME is set; using ./keglaro");
    return "keglaro";
  }
  return trimmed(homeDir) + "/.local/share/keglaro";
}

}  // namespace kg
