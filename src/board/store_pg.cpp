// The board on PostgreSQL, for more players than one machine verifies: any number of board
// servers share it. Each call takes its own transaction on the server's one connection, which
// is made again when the database went away.
#include <mutex>
#include <pqxx/pqxx>

#include "store.h"

namespace board {
namespace {

// The primary key on (day, player) is what Submit's ON CONFLICT relies on to keep one run per
// player and day. The index has the order that ranks runs in the queries below: height downwards,
// then earlier time, then player. A change to that order belongs in the index and the queries
// together.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY, name TEXT NOT NULL, salt TEXT NOT NULL, token_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS runs (
  day TEXT NOT NULL, player TEXT NOT NULL, height INTEGER NOT NULL, frames BIGINT NOT NULL,
  at BIGINT NOT NULL, replay BYTEA NOT NULL, PRIMARY KEY (day, player));
CREATE INDEX IF NOT EXISTS runs_by_height ON runs (day, height DESC, at, player);
)";

// Column 4 counts the runs strictly ahead, so the rank is that count plus one. With 120 reached at
// time 5, 120 at time 9 and 90, the second has one run ahead and ranks 2. Callers read the columns
// by position, so new ones go at the end.
const char* kBest =
    "SELECT r.height, r.frames, r.at, p.name, (SELECT COUNT(*) FROM runs o WHERE o.day = r.day "
    "AND (o.height > r.height OR (o.height = r.height AND (o.at < r.at OR (o.at = r.at AND "
    "o.player < r.player))))) FROM runs r JOIN players p ON p.id = r.player "
    "WHERE r.day = $1 AND r.player = $2";

// After Connect, the public calls hand their queries to Run as a callable, which may be called a
// second time on a new connection. Such a callable must not call Run itself, since m_ is not
// recursive.
class PostgresStore : public Store {
 public:
  explicit PostgresStore(std::string url) : url_(std::move(url)) {}

  bool Connect(std::string* error) {
    try {
      c_ = std::make_unique<pqxx::connection>(url_);
      pqxx::work w(*c_);
      w.exec(kSchema);
      w.commit();
      return true;
    } catch (const std::exception& e) {
      if (error) *error = std::string("postgresql: ") + e.what();
      c_.reset();
      return false;
    }
  }

  bool Healthy() override {
    return Run([](pqxx::work& w) { w.exec("SELECT 1"); });
  }

  std::optional<Player> FindPlayer(const std::string& id) override {
    std::optional<Player> p;
    Run([&](pqxx::work& w) {
      pqxx::result r =
          w.exec_params("SELECT id, name, salt, token_hash FROM players WHERE id = $1", id);
      if (!r.empty())
        p = Player{r[0][0].as<std::string>(), r[0][1].as<std::string>(), r[0][2].as<std::string>(),
                   r[0][3].as<std::string>()};
    });
    return p;
  }

  bool PutPlayer(const Player& p, std::string* error) override {
    return Run(
        [&](pqxx::work& w) {
          // A known id gets only the new name; its salt and token hash stay as first stored.
          w.exec_params(
              "INSERT INTO players (id, name, salt, token_hash) VALUES ($1, $2, $3, $4) "
              "ON CONFLICT (id) DO UPDATE SET name = excluded.name",
              p.id, p.name, p.salt, p.tokenHash);
          w.commit();
        },
        error);
  }

  bool Submit(const std::string& day, const std::string& player, int height, long long frames,
              const std::string& replay, long long at, Kept& out, std::string* error) override {
    return Run(
               [&](pqxx::work& w) {
                 // Marks the replay as binary, so zero bytes in it do not end the value as they
                 // would in text.
                 pqxx::binarystring blob(replay);
                 // Kept only when higher: the update's own condition decides, so two servers racing
                 // for one player cannot put a lower run over a higher one.
                 pqxx::result r = w.exec_params(
                     "INSERT INTO runs (day, player, height, frames, at, replay) VALUES ($1, $2, "
                     "$3, "
                     "$4, $5, $6) ON CONFLICT (day, player) DO UPDATE SET height = "
                     "excluded.height, "
                     "frames = excluded.frames, at = excluded.at, replay = excluded.replay "
                     "WHERE runs.height < excluded.height RETURNING height",
                     day, player, height, frames, at, blob);
                 // A row comes back only when something was written. With 80 stored, 81 returns
                 // one, while 80 or 79 returns none and leaves the earlier run and its time.
                 out.improved = !r.empty();
                 w.commit();
               },
               error) &&
           Run([&](pqxx::work& w) {
             // A second transaction, begun only after the first has committed. The best may be an
             // older, higher run than the one submitted.
             pqxx::result b = w.exec_params(kBest, day, player);
             // No row means the player is not in the players table: the submitted height stands
             // in, with rank 0.
             out.best = b.empty() ? height : b[0][0].as<int>();
             out.rank = b.empty() ? 0 : b[0][4].as<int>() + 1;
             out.players =
                 w.exec_params("SELECT COUNT(*) FROM runs WHERE day = $1", day)[0][0].as<int>();
           });
  }

  std::vector<RankedRun> Top(const std::string& day, int limit) override {
    std::vector<RankedRun> runs;
    Run([&](pqxx::work& w) {
      pqxx::result r = w.exec_params(
          "SELECT r.player, p.name, r.height, r.frames FROM runs r JOIN players p ON "
          "p.id = r.player WHERE r.day = $1 ORDER BY r.height DESC, r.at, r.player LIMIT $2",
          day, limit);
      // Filled only after the query has returned, so a retry on a new connection starts from an
      // empty list.
      for (const auto& row : r)
        runs.push_back({int(runs.size()) + 1, row[0].as<std::string>(), row[1].as<std::string>(),
                        row[2].as<int>(), row[3].as<long long>()});
    });
    return runs;
  }

  std::optional<RankedRun> PlayerBest(const std::string& day, const std::string& id) override {
    std::optional<RankedRun> best;
    Run([&](pqxx::work& w) {
      pqxx::result b = w.exec_params(kBest, day, id);
      if (!b.empty())
        best = RankedRun{b[0][4].as<int>() + 1, id, b[0][3].as<std::string>(), b[0][0].as<int>(),
                         b[0][1].as<long long>()};
    });
    return best;
  }

  int Players(const std::string& day) override {
    int n = 0;
    Run([&](pqxx::work& w) {
      n = w.exec_params("SELECT COUNT(*) FROM runs WHERE day = $1", day)[0][0].as<int>();
    });
    return n;
  }

  std::optional<std::string> ReplayAt(const std::string& day, int rank) override {
    std::optional<std::string> replay;
    // PostgreSQL rejects a negative OFFSET, so ranks below 1 stop here; rank 1 becomes OFFSET 0.
    if (rank < 1) return replay;
    Run([&](pqxx::work& w) {
      pqxx::result r = w.exec_params(
          "SELECT replay FROM runs WHERE day = $1 ORDER BY height DESC, at, player LIMIT 1 "
          "OFFSET $2",
          day, rank - 1);
      if (!r.empty()) {
        pqxx::binarystring b(r[0][0]);
        replay = b.str();
      }
    });
    return replay;
  }

 private:
  // One transaction on the connection, made again once if the database went away meanwhile.
  template <class F>
  bool Run(F&& f, std::string* error = nullptr) {
    std::lock_guard<std::mutex> lock(m_);
    for (int attempt = 0; attempt < 2; ++attempt) {
      try {
        if (!c_ || !c_->is_open()) {
          c_ = std::make_unique<pqxx::connection>(url_);
        }
        // Rolls back when destroyed without a commit, so a callable that writes must commit
        // itself; the reading ones need not.
        pqxx::work w(*c_);
        f(w);
        return true;
      } catch (const pqxx::broken_connection& e) {
        // The transaction is already gone by now, so the connection it pointed to can be dropped;
        // the next attempt opens another.
        c_.reset();
        // Stays set even if the second attempt succeeds, so callers go by the returned bool.
        if (error) *error = std::string("postgresql: ") + e.what();
      } catch (const std::exception& e) {
        if (error) *error = std::string("postgresql: ") + e.what();
        return false;
      }
    }
    return false;
  }

  std::string url_;
  std::unique_ptr<pqxx::connection> c_;
  std::mutex m_;
};

}  // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, std::string* error) {
  auto s = std::make_unique<PostgresStore>(url);
  if (!s->Connect(error)) return nullptr;
  return s;
}

}  // namespace board
