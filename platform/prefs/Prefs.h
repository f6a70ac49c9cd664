// The preference store: typed integer, float and text values by key, kept in one SQLite file in
// the player's data folder. Every write is in the file when the call returns, so a game that is
// killed loses nothing it saved (only a power cut can take back the last writes); a damaged file is moved aside and the game starts on defaults;
// a store whose table refuses or loses our writes is moved aside with its readable values
// carried over; a store that cannot be written (a read-only folder, another copy of the game
// using it) is read, and that run keeps its changes in memory only.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kg {

/// One open store. Keys are case-sensitive texts; each key holds one value of one kind (int,
/// float or text). Main thread only. Non-copyable; the file stays open for the object's life.
class Prefs {
 public:
  /// Opens the store file at `path`, creating it and its folder if needed. A file that is not a
  /// readable store (damaged, truncated, not SQLite, fails integrity check) is renamed aside to
  /// "<path>.damaged-<unix seconds>" with one clear warning in the log, and a fresh empty store
  /// is created so the game starts on defaults. When no file can be opened at all (the folder
  /// cannot be created, the path is not a file) the store lives in memory for this run, with a
  /// warning, so the game still starts; nothing is saved then.
  ///
  /// The table is checked with a write-and-read probe that is rolled back: a table without the
  /// key as its primary key (every write would add a row that is never read), with a trigger,
  /// or with a column or constraint that refuses our writes is unfit. It is moved aside the same
  /// way, and every value that can still be read as an int, float or text (the last one written,
  /// for a key stored more than once) is carried into the fresh store, with one warning.
  ///
  /// One copy of the game writes a store at a time (a lock file "<path>.lock" held for the
  /// store's life; a second copy waits up to a second for it). A copy that cannot have it, and a
  /// store in a folder or file that cannot be written, is read into memory with one warning
  /// saying that changes will not be kept: writes then work for this run only (readOnly()).
  explicit Prefs(const std::string& path);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  /// Reads return `def` when the key is absent or holds a value of another kind.
  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;

  /// Each write replaces the key's value (and kind) and is committed to the file before it
  /// returns: it survives the process being killed the next instant. The disk itself is synced
  /// at the store's checkpoints and when it closes, not at every write (see Prefs.cpp).
  /// A write that fails (disk full, read-only file) is logged as one warning and changes
  /// nothing; the store stays usable. A NaN float cannot be stored and is refused the same way.
  void setInt(std::string_view key, int value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);

  /// True when the key holds a value of any kind.
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();

  /// The path given to the constructor (also when the store fell back to memory).
  const std::string& path() const { return path_; }
  /// True when the constructor moved a damaged file aside and started a fresh store.
  bool recoveredFromDamage() const { return recovered_; }
  /// True when this run cannot write the file: values were read into memory, changes stay there.
  bool readOnly() const { return readOnly_; }

 private:
  enum class OpenResult { Ok, Damaged, Unfit, ReadOnly, Failed };
  OpenResult openFile(std::string& why);
  OpenResult checkShape(std::string& why);
  void openInMemory();
  /// Reads what can be read of the file into a store in memory; `notice` says why it is not
  /// written, in the one warning.
  void openSnapshot(const std::string& notice);
  void moveAsideCarryingValues(const std::string& why);
  bool takeLock(std::string& why);
  bool prepareStatements(std::string& why);
  void close();
  void runWrite(sqlite3_stmt* stmt, std::string_view what, std::string_view key);

  std::string path_;
  bool recovered_ = false;
  bool readOnly_ = false;
  int lockFd_ = -1;
  sqlite3* db_ = nullptr;
  // Kept prepared for the life of the store; each use binds, steps and resets.
  sqlite3_stmt* selectStmt_ = nullptr;
  sqlite3_stmt* upsertStmt_ = nullptr;
  sqlite3_stmt* deleteStmt_ = nullptr;
  sqlite3_stmt* deleteAllStmt_ = nullptr;
};

/// The folder the game keeps its data in: $XDG_DATA_HOME/keglaro, else
/// $HOME/.local/share/keglaro (no trailing slash). The folder is not created here.
std::string defaultDataDir();

}  // namespace kg
