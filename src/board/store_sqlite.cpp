// The board on SQLite: one file, written in WAL mode with full syncs, so that a run the server
// has answered for survives a kill or a power cut.
#include <sqlite3.h>

#include <mutex>

#include "store.h"

namespace board {
namespace {

const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, salt TEXT NOT NULL, token_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS runs (
  day TEXT NOT NULL, player TEXT NOT NULL, height INTEGER NOT NULL, frames INTEGER NOT NULL,
  at INTEGER NOT NULL, replay BLOB NOT NULL, PRIMARY KEY (day, player));
CREATE INDEX IF NOT EXISTS runs_by_height ON runs (day, height DESC, at, player);
)";

// One prepared statement, finalised when it goes.
class Statement {
 public:
  // A statement SQLite cannot prepare leaves s_ null, which Step turns into SQLITE_ERROR, so
  // callers see it as a failed step without testing for it.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return s_ != nullptr; }
  // Parameters count from 1, while the columns read by Text, Blob and Int count from 0.
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the string may go before
  // Step.
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int i, const std::string& v) {
    sqlite3_bind_blob(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, long long v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return s_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  // Copies the value out, as SQLite's pointer dies with the next step. The byte count comes after
  // the text call, which may convert the value first. NULL reads as an empty string.
  std::string Text(int i) {
    const unsigned char* t = sqlite3_column_text(s_, i);
    return t ? std::string(reinterpret_cast<const char*>(t), size_t(sqlite3_column_bytes(s_, i)))
             : std::string();
  }
  // A blob of length zero also comes back as a null pointer, hence the empty string.
  std::string Blob(int i) {
    const void* b = sqlite3_column_blob(s_, i);
    return b ? std::string(static_cast<const char*>(b), size_t(sqlite3_column_bytes(s_, i)))
             : std::string();
  }
  long long Int(int i) { return sqlite3_column_int64(s_, i); }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Threads share one connection, so each public method holds m_ for its whole length. The private
// helpers expect it to be held already and must not lock it again.
class SqliteStore : public Store {
 public:
  explicit SqliteStore(sqlite3* db) : db_(db) {}
  ~SqliteStore() override { sqlite3_close(db_); }

  bool Healthy() override {
    std::lock_guard<std::mutex> lock(m_);
    Statement s(db_, "SELECT 1");
    return s.Step() == SQLITE_ROW;
  }

  std::optional<Player> FindPlayer(const std::string& id) override {
    std::lock_guard<std::mutex> lock(m_);
    Statement s(db_, "SELECT id, name, salt, token_hash FROM players WHERE id = ?");
    s.Bind(1, id);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return Player{s.Text(0), s.Text(1), s.Text(2), s.Text(3)};
  }

  bool PutPlayer(const Player& p, std::string* error) override {
    std::lock_guard<std::mutex> lock(m_);
    Statement s(db_,
                "INSERT INTO players (id, name, salt, token_hash) VALUES (?, ?, ?, ?) "
                "ON CONFLICT (id) DO UPDATE SET name = excluded.name");
    s.Bind(1, p.id).Bind(2, p.name).Bind(3, p.salt).Bind(4, p.tokenHash);
    if (s.Step() == SQLITE_DONE) return true;
    if (error) *error = sqlite3_errmsg(db_);
    return false;
  }

  bool Submit(const std::string& day, const std::string& player, int height, long long frames,
              const std::string& replay, long long at, Kept& out, std::string* error) override {
    std::lock_guard<std::mutex> lock(m_);
    // Takes the write lock before the read, so no other process can store a run between the
    // comparison and the write.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    Statement old(db_, "SELECT height FROM runs WHERE day = ? AND player = ?");
    old.Bind(1, day).Bind(2, player);
    const bool had = old.Step() == SQLITE_ROW;
    // The column is read only when a row was found. An equal height is no improvement: the earlier
    // run keeps its time and with it its place among ties.
    out.improved = !had || height > old.Int(0);
    if (out.improved) {
      Statement put(db_,
                    "INSERT INTO runs (day, player, height, frames, at, replay) "
                    "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (day, player) DO UPDATE SET "
                    "height = excluded.height, frames = excluded.frames, at = excluded.at, "
                    "replay = excluded.replay");
      put.Bind(1, day).Bind(2, player).Bind(3, (long long)height).Bind(4, frames).Bind(5, at);
      put.BindBlob(6, replay);
      if (put.Step() != SQLITE_DONE) {
        if (error) *error = sqlite3_errmsg(db_);
        // The message is saved first, since the rollback would replace it. Without the rollback
        // the transaction could stay open and the next BEGIN would fail.
        Exec("ROLLBACK", nullptr);
        return false;
      }
    }
    if (!Exec("COMMIT", error)) {
      Exec("ROLLBACK", nullptr);
      return false;
    }
    // Read after the commit but still under the lock, so the figures take in this run. Without a
    // players row there is no ranked best, and the submitted height goes out with rank 0.
    const std::optional<RankedRun> best = BestLocked(day, player);
    out.best = best ? best->height : height;
    out.rank = best ? best->rank : 0;
    out.players = PlayersLocked(day);
    return true;
  }

  std::vector<RankedRun> Top(const std::string& day, int limit) override {
    std::lock_guard<std::mutex> lock(m_);
    Statement s(db_,
                "SELECT r.player, p.name, r.height, r.frames FROM runs r JOIN players p ON "
                "p.id = r.player WHERE r.day = ? ORDER BY r.height DESC, r.at, r.player LIMIT ?");
    s.Bind(1, day).Bind(2, (long long)limit);
    std::vector<RankedRun> runs;
    while (s.Step() == SQLITE_ROW)
      runs.push_back({int(runs.size()) + 1, s.Text(0), s.Text(1), int(s.Int(2)), s.Int(3)});
    return runs;
  }

  std::optional<RankedRun> PlayerBest(const std::string& day, const std::string& id) override {
    std::lock_guard<std::mutex> lock(m_);
    return BestLocked(day, id);
  }

  int Players(const std::string& day) override {
    std::lock_guard<std::mutex> lock(m_);
    return PlayersLocked(day);
  }

  std::optional<std::string> ReplayAt(const std::string& day, int rank) override {
    std::lock_guard<std::mutex> lock(m_);
    // SQLite takes a negative OFFSET as zero, so without this rank 0 would return the top run.
    if (rank < 1) return std::nullopt;
    Statement s(db_,
                "SELECT replay FROM runs WHERE day = ? ORDER BY height DESC, at, player "
                "LIMIT 1 OFFSET ?");
    s.Bind(1, day).Bind(2, (long long)rank - 1);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return s.Blob(0);
  }

 private:
  bool Exec(const char* sql, std::string* error) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    // The message is SQLite's own allocation: it is copied before being freed, and freeing null is
    // harmless.
    if (error) *error = msg ? msg : "the store refused the write";
    sqlite3_free(msg);
    return false;
  }

  std::optional<RankedRun> BestLocked(const std::string& day, const std::string& id) {
    Statement s(db_,
                "SELECT r.height, r.frames, r.at, p.name FROM runs r JOIN players p ON p.id = "
                "r.player WHERE r.day = ? AND r.player = ?");
    s.Bind(1, day).Bind(2, id);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    RankedRun run{0, id, s.Text(3), int(s.Int(0)), s.Int(1)};
    const long long at = s.Int(2);
    // Ahead: higher, or as high and there first (then by id, as the top list orders them).
    Statement ahead(db_,
                    "SELECT COUNT(*) FROM runs WHERE day = ? AND (height > ? OR (height = ? AND "
                    "(at < ? OR (at = ? AND player < ?))))");
    // A run of 120 at time 9, against 120 at time 5 and 130, has two ahead and ranks 3. The row
    // itself is not counted, since no comparison holds against its own values.
    ahead.Bind(1, day).Bind(2, (long long)run.height).Bind(3, (long long)run.height);
    ahead.Bind(4, at).Bind(5, at).Bind(6, id);
    run.rank = ahead.Step() == SQLITE_ROW ? int(ahead.Int(0)) + 1 : 0;
    return run;
  }

  int PlayersLocked(const std::string& day) {
    Statement s(db_, "SELECT COUNT(*) FROM runs WHERE day = ?");
    s.Bind(1, day);
    return s.Step() == SQLITE_ROW ? int(s.Int(0)) : 0;
  }

  sqlite3* db_;
  std::mutex m_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails; it carries the message and still has
    // to be closed.
    if (error) *error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 5 seconds for another connection's lock before giving up. Set before the setup
  // below, which may meet such a lock too.
  sqlite3_busy_timeout(db, 5000);
  char* msg = nullptr;
  // WAL mode is remembered by the file, but the sync level belongs to the connection, so it is set
  // at each open.
  const std::string setup =
      std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;") + kSchema;
  if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
    if (error) *error = path + ": " + (msg ? msg : "cannot make the tables");
    sqlite3_free(msg);
    sqlite3_close(db);
    return nullptr;
  }
  return std::make_unique<SqliteStore>(db);
}

// The scheme picks the store: "sqlite:board.db" loses its first 7 characters and opens board.db,
// while a PostgreSQL address is passed on whole. A bare "sqlite:" is refused, since SQLite would
// take the empty path as a temporary database.
std::unique_ptr<Store> OpenStore(const std::string& where, std::string* error) {
  if (where.rfind("sqlite:", 0) == 0 && where.size() > 7)
    return OpenSqliteStore(where.substr(7), error);
  if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(where, error);
  if (error) *error = "--store: expected sqlite:PATH or postgresql://..., not \"" + where + "\"";
  return nullptr;
}

}  // namespace board
