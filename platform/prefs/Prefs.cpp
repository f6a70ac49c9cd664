#include "platform/prefs/Prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"

// The store is one table of (key, value) with no declared type on the value column, so SQLite
// keeps each value's own storage class: INTEGER for ints, REAL (a double, which holds every float
// exactly) for floats, TEXT for texts. The storage class is the kind; a read of another kind
// gets the caller's default.
//
// Durability: journal mode WAL with synchronous=NORMAL. Every write runs as its own transaction,
// appended to the WAL before sqlite3_step returns, so a write that returned is in the store even
// if the process is killed the next instant: the system holds the file's pages, and the next
// open replays a "-wal" file a killed writer left. The WAL is synced to the disk when it is
// copied into the store (every thousand pages, and when the store closes), not at each write: a
// sync costs several milliseconds (tens on a phone's flash), and the game writes single keys in
// the middle of play (a counter per throw), where a sync each time stalled the frame. Only a
// crash of the whole system or a power cut can take back the writes since the last sync; the
// store stays whole then (SQLite's WAL guarantee), with the values it had at that sync.
//
// One writer: two copies of the game on one store would each read a counter, add to it and
// write it back, and one copy's additions would be lost. A lock file beside the store, held with
// flock() for the store's life (the kernel lets go of it when the process dies, even killed),
// admits one writer; any other copy reads the store into memory and saves nothing.

namespace kg {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

bool isDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The file is there but this process cannot write it (or its folder, for the journal).
bool isReadOnlyCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
         primary == SQLITE_AUTH || primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// How long a second copy of the game waits for the store before it runs without saving.
constexpr auto kLockWait = std::chrono::milliseconds(1000);

// A key written by the open check and rolled back; no key of the game starts with a control byte.
constexpr std::string_view kProbeKey = "\x01shape probe";

// One value read from a store: its key and its SQLite storage class (int, real or text).
struct Row {
  std::string key;
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string text;
};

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

// Every value of the "prefs" table that has a text key and a value of one of our kinds, in the
// order written (for a table without a primary key, the last row of a key is its last write).
// Returns false, with `why`, when the table cannot be read at all.
bool readRows(sqlite3* db, std::vector<Row>& rows, std::string& why) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY rowid", -1, &stmt, nullptr) != SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db);
    return false;
  }
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) continue;
    Row row;
    row.key.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                   static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    row.type = sqlite3_column_type(stmt, 1);
    if (row.type == SQLITE_INTEGER) {
      row.integer = sqlite3_column_int64(stmt, 1);
    } else if (row.type == SQLITE_FLOAT) {
      row.real = sqlite3_column_double(stmt, 1);
    } else if (row.type == SQLITE_TEXT) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      row.text.assign(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1)));
    } else {
      continue;  // NULL or a blob: no kind of ours
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) why = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE;
}

// A path as an SQLite URI file name ("file:" + the path with %, ? and # escaped).
std::string fileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static const char* const kHex = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      uri += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

// Reads the rows of the file without writing anything: read-only, or (a folder where not even
// the write-ahead log's index can be made) as an immutable file.
bool readRowsReadOnly(const std::string& path, std::vector<Row>& rows, std::string& why) {
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(fileUri(path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      std::vector<std::string> check;
      rc = queryTexts(db, "PRAGMA quick_check", check);
      if (rc == SQLITE_OK && (check.size() != 1 || check[0] != "ok")) {
        why = "it is damaged";
        sqlite3_close(db);
        return false;
      }
    }
    if (rc == SQLITE_OK) {
      std::vector<Row> read;
      const bool ok = readRows(db, read, why);
      sqlite3_close(db);
      if (ok) rows = std::move(read);
      return ok;
    }
    why = sqliteMessage(db, rc);
    sqlite3_close(db);
  }
  return false;
}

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

// Writes the rows through the store's upsert in one transaction opened by `begin`; returns how
// many values the table holds afterwards, as text for the log.
std::string copyRows(sqlite3* db, sqlite3_stmt* upsert, const std::vector<Row>& rows, const char* begin) {
  sqlite3_exec(db, begin, nullptr, nullptr, nullptr);
  for (const Row& row : rows) {
    bindText(upsert, 1, row.key);
    if (row.type == SQLITE_INTEGER) sqlite3_bind_int64(upsert, 2, row.integer);
    if (row.type == SQLITE_FLOAT) sqlite3_bind_double(upsert, 2, row.real);
    if (row.type == SQLITE_TEXT) bindText(upsert, 2, row.text);
    sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  std::vector<std::string> count;
  queryTexts(db, "SELECT count(*) FROM prefs", count);
  return count.empty() ? "0" : count[0];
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
  if (!takeLock(why)) {
    openSnapshot(why);
    return;
  }
  OpenResult result = openFile(why);
  if (result == OpenResult::ReadOnly) {
    close();
    openSnapshot(path_ + " cannot be written (" + why + ")");
    return;
  }
  if (result == OpenResult::Unfit) {
    moveAsideCarryingValues(why);
    return;
  }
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

Prefs::~Prefs() {
  close();
  if (lockFd_ >= 0) ::close(lockFd_);  // lets go of the lock
}

bool Prefs::takeLock(std::string& why) {
  const std::string lockPath = path_ + ".lock";
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) {
    why = path_ + " cannot be written here (its lock file " + lockPath + ": " + std::strerror(errno) + ")";
    return false;
  }
  const auto giveUp = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      why = "cannot lock " + lockPath + " (" + std::strerror(errno) + ")";
      break;
    }
    if (std::chrono::steady_clock::now() >= giveUp) {
      why = "another copy of the game is using " + path_;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::close(lockFd_);
  lockFd_ = -1;
  return false;
}

void Prefs::openSnapshot(const std::string& notice) {
  std::vector<Row> rows;
  std::string why;
  std::error_code ec;
  const bool exists = fs::exists(path_, ec);
  const bool read = !exists || readRowsReadOnly(path_, rows, why);
  openInMemory();
  readOnly_ = true;
  const std::string carried = copyRows(db_, upsertStmt_, rows, "BEGIN");
  if (read) {
    logWarning("preferences: " + notice + "; the saved settings were read (" + carried +
               " values), but changes made in this run will not be kept");
  } else {
    logWarning("preferences: " + notice + ", and it cannot be read either (" + why +
               "); settings are on their defaults and changes made in this run will not be kept");
  }
}

void Prefs::moveAsideCarryingValues(const std::string& why) {
  std::vector<Row> rows;
  std::string readWhy;
  readRows(db_, rows, readWhy);
  close();
  std::string moveWhy;
  const std::string aside = moveAside(path_, moveWhy);
  std::string openWhy;
  if (aside.empty() || openFile(openWhy) != OpenResult::Ok) {
    close();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    openSnapshot(path_ + " cannot keep the game's settings (" + why + ") and cannot be replaced (" +
                 (aside.empty() ? moveWhy : openWhy) + ")");
    return;
  }
  recovered_ = true;
  const std::string carried = copyRows(db_, upsertStmt_, rows, "BEGIN IMMEDIATE");
  logWarning("preferences: " + path_ + " cannot keep the game's settings (" + why + "); moved it to " + aside +
             " and started a fresh store with the " + carried + " values that could be read");
}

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
  if (rc != SQLITE_OK && isReadOnlyCode(rc)) {
    why = sqliteMessage(db_, rc);
    return OpenResult::ReadOnly;
  }
  if (rc != SQLITE_OK) return failure(rc);
  if (rows.size() != 1 || rows[0] != "ok") {
    why = "integrity check: " + (rows.empty() ? std::string("no answer") : rows[0]);
    for (char& c : why) c = c == '\n' ? ' ' : c;  // keep the warning on one line
    return OpenResult::Damaged;
  }

  if (sqlite3_db_readonly(db_, "main") == 1) {
    why = "the file cannot be written";
    return OpenResult::ReadOnly;
  }

  rows.clear();
  rc = queryTexts(db_, "PRAGMA journal_mode=WAL", rows);
  if (rc != SQLITE_OK && isDamageCode(rc)) return failure(rc);
  if (rc != SQLITE_OK || rows.empty() || rows[0] != "wal") {
    // Still usable (a read-only file, a file system without shared memory); writes either
    // fail with a warning each or go through the rollback journal, which this level still
    // syncs at each write.
    const std::string reason = rc != SQLITE_OK ? sqliteMessage(db_, rc)
                               : rows.empty()  ? std::string("no answer")
                                               : "journal mode stays " + rows[0];
    logWarning("preferences: " + path_ + " cannot use write-ahead logging (" + reason + ")");
  }
  rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failure(rc);

  rows.clear();
  rc = queryTexts(db_, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", rows);
  if (rc != SQLITE_OK) return failure(rc);
  if (rows.empty()) {
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && isReadOnlyCode(rc)) {
      why = sqliteMessage(db_, rc);
      return OpenResult::ReadOnly;
    }
    if (rc != SQLITE_OK) return failure(rc);
  } else if (rows[0] != "table") {
    why = "its prefs is a " + rows[0] + ", not a table";
    return OpenResult::Unfit;
  }

  if (!prepareStatements(why)) {
    // Our statements only fail to compile against a table that is not ours.
    why = "not a preference store: " + why;
    return OpenResult::Unfit;
  }
  const OpenResult shape = checkShape(why);
  if (shape != OpenResult::Ok) return shape;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return OpenResult::Ok;
}

// The table must keep what we write: the key its only primary-key column, no trigger, and a
// probe value written twice (as our writes do) and read back once, as written. The probe is
// rolled back, so the file is as it was.
Prefs::OpenResult Prefs::checkShape(std::string& why) {
  std::vector<std::string> rows;
  int rc = queryTexts(db_, "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = 'prefs'", rows);
  if (rc != SQLITE_OK) return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Failed;
  if (!rows.empty()) {
    why = "its table has a trigger (" + rows[0] + ")";
    return OpenResult::Unfit;
  }
  rows.clear();
  rc = queryTexts(db_, "SELECT name FROM pragma_table_info('prefs') WHERE pk > 0", rows);
  if (rc != SQLITE_OK) return isDamageCode(rc) ? OpenResult::Damaged : OpenResult::Failed;
  if (rows.size() != 1 || rows[0] != "key") {
    why = "the key is not the table's primary key, so writes would be lost";
    return OpenResult::Unfit;
  }

  rc = sqlite3_exec(db_, "SAVEPOINT shape_probe", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    why = sqliteMessage(db_, rc);
    return isReadOnlyCode(rc) ? OpenResult::ReadOnly : OpenResult::Failed;
  }
  OpenResult result = OpenResult::Ok;
  for (const int value : {1, 2}) {
    bindText(upsertStmt_, 1, kProbeKey);
    sqlite3_bind_int(upsertStmt_, 2, value);
    rc = sqlite3_step(upsertStmt_);
    sqlite3_reset(upsertStmt_);
    sqlite3_clear_bindings(upsertStmt_);
    if (rc != SQLITE_DONE) {
      why = sqliteMessage(db_, rc);
      result = isReadOnlyCode(rc)  ? OpenResult::ReadOnly
               : isDamageCode(rc) ? OpenResult::Damaged
                                  : OpenResult::Unfit;
      if (result == OpenResult::Unfit) why = "a write is refused: " + why;
      break;
    }
  }
  if (result == OpenResult::Ok) {
    sqlite3_stmt* count = nullptr;
    rc = sqlite3_prepare_v2(db_, "SELECT count(*), max(value) FROM prefs WHERE key = ?1", -1, &count, nullptr);
    if (rc == SQLITE_OK) {
      bindText(count, 1, kProbeKey);
      rc = sqlite3_step(count);
      if (rc == SQLITE_ROW && (sqlite3_column_int(count, 0) != 1 || sqlite3_column_int(count, 1) != 2)) {
        why = "a value written twice does not read back once, as written";
        result = OpenResult::Unfit;
      } else if (rc != SQLITE_ROW) {
        why = sqliteMessage(db_, rc);
        result = OpenResult::Failed;
      }
    } else {
      why = sqliteMessage(db_, rc);
      result = OpenResult::Failed;
    }
    sqlite3_finalize(count);
  }
  sqlite3_exec(db_, "ROLLBACK TO shape_probe", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "RELEASE shape_probe", nullptr, nullptr, nullptr);
  return result;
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
