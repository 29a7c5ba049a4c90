// The game's only saved data: a small persistent key-value store of integers and texts (best
// height, sound on/off, tutorial seen, ...), kept in one SQLite file so that every write
// survives the program's end, however abrupt, the moment it returns (without waiting for the
// disk: a power cut can take back the last seconds' writes, never the file) and a damaged file
// never costs the player a crash.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sw {

struct SettingsEntry {
  std::string key;
  bool isInt = false;
  long long intValue = 0;
  std::string textValue;
};

class SettingsStore {
 public:
  // Opens or creates "<dir>/settings.db", creating dir and its parents. dir ":memory:" keeps the
  // store in memory only. A damaged or foreign file (not a database, a failed integrity check,
  // another program's tables) is never repaired or dropped: it (with its -wal, -shm and -journal
  // companions) is renamed aside to "settings.db.corrupt-YYYYMMDD-HHMMSS[-N]", a fresh store takes
  // its place and `report` gets one line naming both files. A store left without its table (its
  // creation was cut short) is completed in place, quietly. A full disk, an I/O error, missing
  // permissions or a busy file move nothing: Open returns null with `report` saying why, as it
  // does when no store can be made at all. `report` may be null; it is cleared when there is
  // nothing to say.
  static std::unique_ptr<SettingsStore> Open(const std::string& dir, std::string* report);

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Unset keys, and keys holding the other type, read the default.
  int GetInt(const std::string& key, int unsetValue = 0) const;
  std::string GetString(const std::string& key) const;
  // A failed write (disk full, I/O error) prints one line on stderr and leaves the old value.
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  // Several ints in one write: all of them land, or (with one line on stderr) none.
  void SetInts(const std::vector<std::pair<std::string, int>>& values);
  bool Has(const std::string& key) const;
  std::optional<SettingsEntry> Find(const std::string& key) const;  // the entry, whatever its type
  std::vector<SettingsEntry> List() const;                          // sorted by key, byte order
  const std::string& path() const { return path_; }

  // Called after every successful write with the key and the value as JSON (42 or "text").
  std::function<void(const std::string& key, const std::string& jsonValue)> onWrite;

 private:
  SettingsStore(sqlite3* db, std::string path);
  bool Prepare();
  void Write(const std::string& key, bool isInt, int intValue, const std::string& textValue);
  bool Put(const std::string& key, bool isInt, int intValue, const std::string& textValue);
  void ReportFailure(const char* what, const std::string& key) const;

  sqlite3* db_ = nullptr;
  std::string path_;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* insertInt_ = nullptr;
  sqlite3_stmt* insertText_ = nullptr;
  sqlite3_stmt* list_ = nullptr;
};

// Where the game keeps its data: $XDG_DATA_HOME/seaward, else $HOME/.local/share/seaward.
std::string DefaultDataDir();

// Where a damaged store is moved: "<path>.corrupt-YYYYMMDD-HHMMSS" in local time (the stores add
// "-N" when that is taken).
std::string CorruptAsideBase(const std::string& path);

}  // namespace sw
