// Where the daily board keeps its players and their best runs: SQLite on one machine, or
// PostgreSQL shared by several verifiers. Every statement is parameterised; a player's token is
// kept only as a salted hash.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace board {

struct Player {
  std::string id, name, salt, tokenHash;
};

struct RankedRun {
  int rank = 0;
  std::string player, name;
  int height = 0;
  long long frames = 0;
};

// What a store says of a submission it kept.
struct Kept {
  bool improved = false;  // the player's best of the day is this run now
  int best = 0;           // the player's best of the day after it
  int rank = 0;           // that best's rank among the day's players
  int players = 0;        // players on the day's board
};

class Store {
 public:
  virtual ~Store() = default;
  // The store answers (a trivial query).
  virtual bool Healthy() = 0;
  virtual std::optional<Player> FindPlayer(const std::string& id) = 0;
  // Adds the player, or renames one that exists (its token is never replaced). False with
  // `error` when the store cannot write.
  virtual bool PutPlayer(const Player& p, std::string* error) = 0;
  // Keeps a verified run as the player's best of `day` when it beats the one kept (ties keep
  // the earlier). The answer is written durably before it returns.
  virtual bool Submit(const std::string& day, const std::string& player, int height,
                      long long frames, const std::string& replay, long long at, Kept& out,
                      std::string* error) = 0;
  // Best first; ties by who got there first.
  virtual std::vector<RankedRun> Top(const std::string& day, int limit) = 0;
  virtual std::optional<RankedRun> PlayerBest(const std::string& day, const std::string& id) = 0;
  virtual int Players(const std::string& day) = 0;
  virtual std::optional<std::string> ReplayAt(const std::string& day, int rank) = 0;
};

// "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Null with `error` otherwise, or
// when the store cannot be opened or its tables made.
std::unique_ptr<Store> OpenStore(const std::string& where, std::string* error);
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, std::string* error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, std::string* error);

}  // namespace board
