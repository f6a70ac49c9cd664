// An append-only table of text records (one JSON document each) kept in the preference store's
// SQLite file, beside the key table and never touching it. The game keeps its match history
// here. Each table carries a schema version, so a later version of the game can migrate rows
// written by an earlier one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace kg {

/// One stored record: its row id, when it was written (unix seconds) and its body.
struct StoredRecord {
  std::int64_t id = 0;
  std::int64_t created = 0;
  std::string body;
};

/// One open record table. Main thread only; non-copyable. Writes are committed before they
/// return, like the key table's.
class RecordTable {
 public:
  /// Rewrites the body of a row written under schema `fromVersion`; returns the new body, or an
  /// empty text to drop the row.
  using Migration = std::function<std::string(int fromVersion, const std::string& body)>;

  /// Opens (creating when absent) table `name` in the store file at `path`. `name` is a fixed
  /// identifier of the game's ([a-z_], never outside input). A table whose shape is not ours,
  /// or that cannot be read, is renamed to "<name>_damaged_<unix seconds>" with one warning and
  /// a fresh table is made; the file's other tables are left as they are. Rows of an older
  /// schema go through `migrate` once and the table is marked with `version`. When the file
  /// cannot be opened at all the table lives in memory for this run (with a warning).
  RecordTable(const std::string& path, std::string name, int version, Migration migrate = {});
  ~RecordTable();
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  /// Appends one record; returns its id, or 0 (with a warning) when it could not be written.
  std::int64_t append(const std::string& body, std::int64_t created);
  /// Every record, oldest first.
  std::vector<StoredRecord> readAll() const;
  /// The newest `count` records, oldest first.
  std::vector<StoredRecord> readLast(int count) const;
  int size() const;

  /// True when a damaged table was set aside at open.
  bool recoveredFromDamage() const { return recovered_; }
  /// True when this run keeps the table in memory only.
  bool inMemory() const { return inMemory_; }
  const std::string& name() const { return name_; }

 private:
  bool open(const std::string& path, std::string& why);
  bool shapeIsOurs() const;
  bool ensureTable(std::string& why);
  void setAside();
  void runMigrations(int storedVersion);
  int storedVersion() const;
  std::vector<StoredRecord> select(const std::string& sql, int limit) const;

  std::string name_;
  int version_;
  Migration migrate_;
  sqlite3* db_ = nullptr;
  bool recovered_ = false;
  bool inMemory_ = false;
};

}  // namespace kg
