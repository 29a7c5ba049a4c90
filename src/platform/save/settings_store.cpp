#include "platform/save/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace sw {
namespace {

namespace fs = std::filesystem;

// Stamped into the file header so that another program's database, even one that happens to
// have a table called "settings", is never mistaken for ours. ASCII "SWD1".
constexpr int kApplicationId = 0x53574431;

constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE settings ("
    "  key TEXT PRIMARY KEY NOT NULL COLLATE BINARY,"
    "  type TEXT NOT NULL CHECK (type IN ('int', 'text')),"
    "  int_value INTEGER,"
    "  text_value TEXT);"
    "PRAGMA application_id = 1398228017;"
    "COMMIT;";
static_assert(kApplicationId == 1398228017);

// Files SQLite keeps beside the database; they belong to it and travel with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Keys come from outside (the prefs command, future game code): quote them so that a stray
// newline or control byte cannot break a report line.
std::string Quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ErrorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// Runs a fixed statement without parameters and collects the first column of every row.
int QueryColumn(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    rows->emplace_back(text ? text : "");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

enum class OpenStatus {
  kOk,
  kDamaged,  // the existing file is not a healthy settings database: move it aside
  kFailed,   // nothing wrong with the file, but we cannot use it now (or cannot create one)
};

struct OpenResult {
  OpenStatus status = OpenStatus::kFailed;
  sqlite3* db = nullptr;
  std::string reason;
};

OpenResult Fail(OpenStatus status, sqlite3* db, std::string reason) {
  sqlite3_close(db);
  return {status, nullptr, std::move(reason)};
}

// Only what SQLite says about the bytes of the file is damage. A full disk, an I/O error, a
// missing permission or a busy file say nothing about the saves in it, so they never move it.
// `said`: SQLite's message for `rc`, when another call since may have replaced it.
OpenResult FailFor(int rc, sqlite3* db, std::string said = "") {
  if (said.empty()) said = ErrorOf(db);
  const int primary = rc & 0xff;
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    return Fail(OpenStatus::kDamaged, db, said);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    return Fail(OpenStatus::kFailed, db, "the file is in use by another program");
  return Fail(OpenStatus::kFailed, db, said);
}

// What the schema check found in a file that passed the integrity check.
enum class Contents { kOurs, kEmpty, kForeign, kError };

// The file is ours only if it carries our id and exactly our one table with our columns. A file
// with no tables at all and no other program's id is a store whose creation never finished (the
// game was killed, or the disk was full): it holds nothing, so it is completed, not moved.
Contents SchemaOf(sqlite3* db, std::string* reason, int* rc) {
  std::vector<std::string> rows, id;
  if ((*rc = QueryColumn(db,
                         "SELECT type || ' ' || name FROM sqlite_master"
                         " WHERE substr(name, 1, 7) <> 'sqlite_' ORDER BY 1",
                         &rows)) != SQLITE_OK ||
      (*rc = QueryColumn(db, "PRAGMA application_id", &id)) != SQLITE_OK) {
    *reason = ErrorOf(db);
    return Contents::kError;
  }
  const bool ourId = id.size() == 1 && id[0] == std::to_string(kApplicationId);
  const bool noId = id.size() == 1 && id[0] == "0";
  if (rows.empty()) {
    if (ourId || noId) return Contents::kEmpty;
    *reason = "it is another program's database";
    return Contents::kForeign;
  }
  if (rows != std::vector<std::string>{"table settings"}) {
    *reason = "it holds another program's tables";
    return Contents::kForeign;
  }
  if (!ourId) {
    *reason = "it is another program's settings database";
    return Contents::kForeign;
  }
  sqlite3_stmt* stmt = nullptr;
  if ((*rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('settings')", -1,
                                &stmt, nullptr)) != SQLITE_OK) {
    *reason = ErrorOf(db);
    return Contents::kError;
  }
  std::string columns;
  while ((*rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    for (int column = 0; column < 2; ++column) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      columns += text ? text : "";
      columns += ':';
    }
    columns += std::to_string(sqlite3_column_int(stmt, 2));
    columns += ' ';
  }
  sqlite3_finalize(stmt);
  if (*rc != SQLITE_DONE) {
    *reason = ErrorOf(db);
    return Contents::kError;
  }
  *rc = SQLITE_OK;
  if (columns != "key:TEXT:1 type:TEXT:0 int_value:INTEGER:0 text_value:TEXT:0 ") {
    *reason = "the settings table has unexpected columns";
    return Contents::kForeign;
  }
  return Contents::kOurs;
}

bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(path, ec)) ||
         (fs::is_symlink(fs::symlink_status(path, ec)) && fs::is_regular_file(path, ec));
}

// Opens `path` and makes sure it is a healthy settings database, creating the schema when the
// file is new or was left empty. Nothing is written to an existing file that holds anything
// before it has passed the checks, so a file that fails them is still byte for byte what was
// there.
OpenResult OpenDatabase(const std::string& path, bool existed) {
  if (existed && !IsRegularFile(path))
    return Fail(OpenStatus::kDamaged, nullptr, "it is not a file");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return FailFor(rc, db);
  // While we only look, closing must not fold a foreign WAL into its database.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_extended_result_codes(db, 1);
  // Another copy of the game may hold the file for a moment.
  sqlite3_busy_timeout(db, 2000);

  bool create = !existed;
  if (existed) {
    std::vector<std::string> rows;
    rc = QueryColumn(db, "PRAGMA quick_check", &rows);
    if (rc != SQLITE_OK) return FailFor(rc, db);
    if (rows != std::vector<std::string>{"ok"}) {
      return Fail(OpenStatus::kDamaged, db,
                  "integrity check failed: " + (rows.empty() ? std::string("no result") : rows[0]));
    }
    std::string reason;
    switch (SchemaOf(db, &reason, &rc)) {
      case Contents::kOurs:
        break;
      case Contents::kEmpty:
        create = true;
        break;
      case Contents::kForeign:
        return Fail(OpenStatus::kDamaged, db, reason);
      case Contents::kError:
        return FailFor(rc, db);
    }
  }
  // Created in one transaction before switching to WAL, so a store is either without its table
  // (and completed at the next start) or whole.
  if (create && (rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) {
    // The rollback's own outcome ("not an error") would replace what went wrong.
    const std::string said = ErrorOf(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return FailFor(rc, db, said);
  }

  // WAL with NORMAL sync: a write has reached the operating system when SetInt returns, so the
  // program's end, however abrupt (a crash, kill -9), loses nothing, and the frame never waits
  // for the disk. Only the checkpoint that folds the log back into the file (one every thousand
  // or so writes) syncs. A power cut can take back the writes of the last seconds (those the
  // system had not yet written out), never the file: the log's checksums leave the store as it
  // stood at an earlier write.
  std::vector<std::string> mode;
  rc = QueryColumn(db, "PRAGMA journal_mode = WAL", &mode);
  if (rc != SQLITE_OK) return FailFor(rc, db);
  if (mode.size() != 1 || (mode[0] != "wal" && mode[0] != "memory")) {
    return Fail(OpenStatus::kFailed, db, "cannot switch to write-ahead logging: " + ErrorOf(db));
  }
  if ((rc = sqlite3_exec(db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr)) !=
      SQLITE_OK)
    return FailFor(rc, db);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {OpenStatus::kOk, db, {}};
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// rename() that refuses to replace an existing file. Returns 0 or an errno value.
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (Exists(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Moves the database and its companions to "<path>.corrupt-YYYYMMDD-HHMMSS[-N]".
bool MoveAside(const std::string& path, std::string* aside, std::string* error) {
  const std::string base = CorruptAsideBase(path);

  for (int n = 0; n < 1000; ++n) {
    const std::string candidate = n == 0 ? base : base + "-" + std::to_string(n);
    bool taken = Exists(candidate);
    for (const char* suffix : kCompanions) taken = taken || Exists(candidate + suffix);
    if (taken) continue;
    const int rc = RenameNoReplace(path, candidate);
    if (rc == EEXIST) continue;
    if (rc != 0) {
      *error = std::strerror(rc);
      return false;
    }
    *aside = candidate;
    // A stale WAL or journal left beside a fresh database would be replayed into it.
    for (const char* suffix : kCompanions) {
      if (!Exists(path + suffix)) continue;
      const int companionRc = RenameNoReplace(path + suffix, candidate + suffix);
      if (companionRc != 0) {
        *error = "moved the database to " + Quoted(candidate) + " but not its " + suffix +
                 " file: " + std::strerror(companionRc);
        return false;
      }
    }
    return true;
  }
  *error = "every aside name for this second is taken";
  return false;
}

void SetReport(std::string* report, const std::string& text) {
  if (report) *report = text;
}

// Resets a shared statement when a read or write is done with it, whatever the outcome.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  const int size = sqlite3_column_bytes(stmt, column);
  return bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

void ReadRow(sqlite3_stmt* stmt, int firstColumn, SettingsEntry* entry) {
  entry->isInt = ColumnText(stmt, firstColumn) == "int";
  entry->intValue = entry->isInt ? sqlite3_column_int64(stmt, firstColumn + 1) : 0;
  entry->textValue = entry->isInt ? std::string() : ColumnText(stmt, firstColumn + 2);
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& dir, std::string* report) {
  SetReport(report, "");
  std::string path;
  OpenResult opened;
  std::string note;
  if (dir == ":memory:") {
    path = dir;
    opened = OpenDatabase(path, false);
  } else {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec && !fs::is_directory(dir)) {
      SetReport(report, "settings: cannot create the folder " + Quoted(dir) + ": " + ec.message());
      return nullptr;
    }
    path = (fs::path(dir) / "settings.db").string();
    std::vector<std::string> probeLeftovers;
    for (const char* suffix : kCompanions) {
      if (!Exists(path + suffix)) probeLeftovers.push_back(path + suffix);
    }
    opened = OpenDatabase(path, Exists(path));
    if (opened.status == OpenStatus::kDamaged) {
      // Merely opening a WAL-mode file creates an empty -wal and -shm. They hold nothing of the
      // old file, so they go instead of travelling aside with it and muddling what was there.
      for (const std::string& leftover : probeLeftovers) {
        std::error_code ec;
        fs::remove(leftover, ec);
      }
      std::string aside, error;
      if (!MoveAside(path, &aside, &error)) {
        SetReport(report, "settings: " + Quoted(path) + " is unusable (" + opened.reason +
                              ") and could not be moved aside: " + error);
        return nullptr;
      }
      note = "settings: " + Quoted(path) + " could not be used (" + opened.reason +
             "); moved it to " + Quoted(aside) + " and started fresh settings";
      opened = OpenDatabase(path, false);
    }
  }
  if (opened.status != OpenStatus::kOk) {
    SetReport(report, (note.empty() ? "" : note + "; then ") + "settings: cannot use the saves " +
                          Quoted(path) + " now: " + opened.reason +
                          (note.empty() ? "; the file is left as it is" : ""));
    return nullptr;
  }
  std::unique_ptr<SettingsStore> store(new SettingsStore(opened.db, path));
  if (!store->Prepare()) {
    SetReport(report, "settings: cannot use " + Quoted(path) + ": " + ErrorOf(store->db_));
    return nullptr;
  }
  SetReport(report, note);
  return store;
}

SettingsStore::SettingsStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SettingsStore::~SettingsStore() {
  for (sqlite3_stmt* stmt : {select_, insertInt_, insertText_, list_}) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

bool SettingsStore::Prepare() {
  struct {
    sqlite3_stmt** stmt;
    const char* sql;
  } const statements[] = {
      {&select_, "SELECT type, int_value, text_value FROM settings WHERE key = ?1"},
      {&insertInt_,
       "INSERT OR REPLACE INTO settings (key, type, int_value, text_value)"
       " VALUES (?1, 'int', ?2, NULL)"},
      {&insertText_,
       "INSERT OR REPLACE INTO settings (key, type, int_value, text_value)"
       " VALUES (?1, 'text', NULL, ?2)"},
      {&list_, "SELECT key, type, int_value, text_value FROM settings ORDER BY key"},
  };
  for (const auto& s : statements) {
    if (sqlite3_prepare_v2(db_, s.sql, -1, s.stmt, nullptr) != SQLITE_OK) return false;
  }
  return true;
}

void SettingsStore::ReportFailure(const char* what, const std::string& key) const {
  std::cerr << "settings: could not " << what << ' ' << Quoted(key) << " in " << Quoted(path_)
            << ": " << ErrorOf(db_) << '\n';
}

std::optional<SettingsEntry> SettingsStore::Find(const std::string& key) const {
  StatementUse use(select_);
  if (BindText(select_, 1, key) != SQLITE_OK) {
    ReportFailure("read", key);
    return std::nullopt;
  }
  const int rc = sqlite3_step(select_);
  if (rc == SQLITE_ROW) {
    SettingsEntry entry;
    entry.key = key;
    ReadRow(select_, 0, &entry);
    return entry;
  }
  if (rc != SQLITE_DONE) ReportFailure("read", key);
  return std::nullopt;
}

bool SettingsStore::Put(const std::string& key, bool isInt, int intValue,
                        const std::string& textValue) {
  sqlite3_stmt* stmt = isInt ? insertInt_ : insertText_;
  StatementUse use(stmt);
  int rc = BindText(stmt, 1, key);
  if (rc == SQLITE_OK)
    rc = isInt ? sqlite3_bind_int(stmt, 2, intValue) : BindText(stmt, 2, textValue);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  return rc == SQLITE_DONE;
}

void SettingsStore::Write(const std::string& key, bool isInt, int intValue,
                          const std::string& textValue) {
  if (!Put(key, isInt, intValue, textValue)) {
    ReportFailure("save", key);
    return;
  }
  if (onWrite) onWrite(key, isInt ? std::to_string(intValue) : Quoted(textValue));
}

void SettingsStore::SetInts(const std::vector<std::pair<std::string, int>>& values) {
  if (values.empty()) return;
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  std::string failed = values.front().first;
  if (ok) {
    for (const auto& [key, value] : values) {
      if (!Put(key, true, value, {})) {
        failed = key;
        ok = false;
        break;
      }
    }
    ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
      ReportFailure("save", failed);  // before the rollback replaces the error
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return;
    }
  } else {
    ReportFailure("save", failed);
    return;
  }
  if (onWrite)
    for (const auto& [key, value] : values) onWrite(key, std::to_string(value));
}

std::vector<SettingsEntry> SettingsStore::List() const {
  std::vector<SettingsEntry> entries;
  StatementUse use(list_);
  int rc;
  while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
    SettingsEntry entry;
    entry.key = ColumnText(list_, 0);
    ReadRow(list_, 1, &entry);
    entries.push_back(std::move(entry));
  }
  if (rc != SQLITE_DONE) {
    std::cerr << "settings: could not list " << Quoted(path_) << ": " << ErrorOf(db_) << '\n';
  }
  return entries;
}

std::string DefaultDataDir() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/seaward";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/seaward";
  return "seaward-data";
}

}  // namespace sw
