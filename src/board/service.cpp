/*
 * Answers the board's requests: Handle splits the path, checks the day and passes the request to a
 * submission or to one of the read-only answers. A submission goes through cheap checks first,
 * then the token, the rate limits and the one-at-a-time mark, and only then the replay's
 * verification and the store. Requests may come from several threads, so the rate limits and the
 * set of busy players each have their own mutex. The reads go straight to the store and take
 * neither.
 */
#include "service.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "game/run/board.h"

namespace board {
namespace {

using nlohmann::json;

Response Json(int status, const json& j) { return {status, j.dump(), "application/json"}; }
// The shape of a refused submission; other errors carry an "error" field instead.
Response Refuse(int status, const std::string& reason) {
  return Json(status, {{"accepted", false}, {"reason", reason}});
}
Response NotFound() { return Json(404, {{"error", "not found"}}); }

// High half of the byte first, so 0x3f becomes "3f" and n bytes give 2n characters.
std::string Hex(const unsigned char* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

// Upper case is refused, so an id has one spelling only and cannot count as two keys in the limits
// or the busy set.
bool AllHex(const std::string& s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A missing header reads as empty, which the id and token checks then refuse by length.
std::string Header(const Request& r, const char* name) {
  auto it = r.headers.find(name);
  return it == r.headers.end() ? std::string() : it->second;
}

// The path's parts between slashes.
std::vector<std::string> Parts(const std::string& path) {
  // Empty parts are dropped: "/v1//daily/" gives "v1" and "daily".
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

// A sliding window: each key keeps the times of its counted events from the last 60 seconds.
bool RateLimit::Take(const std::string& key, double now) {
  if (perMinute_ <= 0) return true;  // no limit
  std::lock_guard<std::mutex> lock(m_);
  // The map forgets keys whose last event is older than a minute, a few at a time.
  for (int k = 0; k < 4 && !seen_.empty(); ++k) {
    auto it = seen_.begin();
    if (!it->second.empty() && now - it->second.back() < 60) break;
    seen_.erase(it);
  }
  // Taken after the sweep above, which may erase this very key and would leave the reference
  // dangling.
  std::deque<double>& q = seen_[key];
  while (!q.empty() && now - q.front() >= 60) q.pop_front();
  // With a limit of 6, the seventh event within 60 seconds is refused. It is not recorded, so
  // repeated refused tries do not lengthen the wait.
  if (int(q.size()) >= perMinute_) return false;
  q.push_back(now);
  return true;
}

// The store and verifier are kept by reference and must outlive the service. Without a clock
// given, the system clock is used; a given one decides both the days taken and the rate windows.
Service::Service(Store& store, Verifier& verifier, Limits limits, std::function<double()> now)
    : store_(store),
      verifier_(verifier),
      limits_(limits),
      now_(now ? std::move(now)
               : [] {
                   return std::chrono::duration<double>(
                              std::chrono::system_clock::now().time_since_epoch())
                       .count();
                 }),
      perPlayer_(limits.perPlayerPerMinute),
      perAddress_(limits.perAddressPerMinute) {}

std::string Service::DayOf(double t) {
  const std::time_t s = std::time_t(t);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

// Checks the shape and the ranges, not the calendar: "2024-02-31" passes. The length test comes
// first so the indexing is in bounds, and the digit test before stoi so it cannot throw.
bool Service::ValidDay(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (d[size_t(i)] < '0' || d[size_t(i)] > '9') return false;
  const int m = std::stoi(d.substr(5, 2)), day = std::stoi(d.substr(8, 2));
  return m >= 1 && m <= 12 && day >= 1 && day <= 31;
}

bool Service::ValidId(const std::string& id) { return AllHex(id, 32); }
bool Service::ValidToken(const std::string& t) { return AllHex(t, 64); }

// The game asks for its name with the same rule, so a name it takes is never refused here.
bool Service::ValidName(const std::string& name) { return game::Board::ValidName(name); }

// Salt and token are hashed as their text, salt first. Stored hashes depend on that order and
// form, so changing either would lock out the players already kept.
std::string Service::HashToken(const std::string& salt, const std::string& token) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr);
  EVP_DigestUpdate(ctx, salt.data(), salt.size());
  EVP_DigestUpdate(ctx, token.data(), token.size());
  EVP_DigestFinal_ex(ctx, out, &n);
  EVP_MD_CTX_free(ctx);
  return Hex(out, n);
}

Response Service::Handle(const Request& r) {
  const std::vector<std::string> p = Parts(r.path);
  if (p.size() == 2 && p[0] == "v1" && p[1] == "health") {
    if (r.method != "GET") return Json(405, {{"error", "GET only"}});
    return store_.Healthy() ? Json(200, {{"ok", true}})
                            : Json(503, {{"ok", false}, {"error", "the store does not answer"}});
  }
  if (p.size() < 4 || p[0] != "v1" || p[1] != "daily") return NotFound();
  const std::string& day = p[2];
  // The methods called below rely on this check and do not repeat it.
  if (!ValidDay(day)) return Json(400, {{"error", "the day is not YYYY-MM-DD"}});
  if (p.size() == 4 && p[3] == "runs") {
    if (r.method != "POST") return Json(405, {{"error", "POST only"}});
    return Submit(r, day);
  }
  // What is left is read-only, so another method on an unknown path of this shape gets 405, not
  // 404.
  if (r.method != "GET") return Json(405, {{"error", "GET only"}});
  if (p.size() == 4 && p[3] == "top") return Top(r, day);
  if (p.size() == 5 && p[3] == "players") return PlayerLine(day, p[4]);
  if (p.size() == 6 && p[3] == "runs" && p[5] == "replay") return ReplayOf(day, p[4]);
  return NotFound();
}

Response Service::Submit(const Request& r, const std::string& day) {
  // Read once, so that the accepted days, the rate windows and the stored time agree even across
  // midnight.
  const double now = now_();
  if (r.body.size() > limits_.maxBody)
    return Refuse(413, "the replay is larger than " + std::to_string(limits_.maxBody) + " bytes");
  const std::string id = Header(r, "x-seaward-player"), token = Header(r, "x-seaward-token"),
                    name = Header(r, "x-seaward-name");
  if (!ValidId(id)) return Refuse(400, "X-Seaward-Player must be 32 lower-case hex digits");
  if (!ValidToken(token)) return Refuse(400, "X-Seaward-Token must be 64 lower-case hex digits");
  if (!ValidName(name))
    return Refuse(400, "X-Seaward-Name must be 1 to 16 letters, digits, spaces, - _ or .");
  // Just after midnight UTC on 2 May, runs of 1 May and 2 May are both taken.
  const std::string today = DayOf(now), yesterday = DayOf(now - 86400);
  if (day != today && day != yesterday)
    return Refuse(422, "the board takes runs of " + yesterday + " and " + today + " only");

  const std::optional<Player> known = store_.FindPlayer(id);
  if (known) {
    const std::string h = HashToken(known->salt, token);
    // CRYPTO_memcmp reads the same length from both sides, so the sizes are compared first. Its
    // time does not depend on where the bytes differ.
    if (h.size() != known->tokenHash.size() ||
        CRYPTO_memcmp(h.data(), known->tokenHash.data(), h.size()) != 0)
      return Refuse(403, "the token does not belong to this player");
  }
  // Comes after the token check, so a wrong token does not use up a known player's allowance. A
  // submission refused by the player's limit has still counted for its address.
  if (!perAddress_.Take(r.address, now))
    return Refuse(429, "too many submissions from this address; try again in a minute");
  if (!perPlayer_.Take(id, now))
    return Refuse(429, "too many submissions from this player; try again in a minute");
  {
    // The lock covers only the insertion, so other players' submissions go on while this one is
    // verified.
    std::lock_guard<std::mutex> lock(busyM_);
    if (!busy_.insert(id).second)
      return Refuse(429, "a run of this player is being verified; send the next when it is done");
  }
  // Clears the busy mark on every way out below, exceptions included. It is made only after the
  // insertion succeeded; otherwise a refused second submission would clear the mark of the one
  // still running.
  struct Done {
    Service* s;
    std::string id;
    ~Done() {
      std::lock_guard<std::mutex> lock(s->busyM_);
      s->busy_.erase(id);
    }
  } done{this, id};

  const Verdict v = verifier_.Verify(r.body);
  switch (v.kind) {
    case Verdict::kAccepted:
      break;
    case Verdict::kRefused:
      return Refuse(422, v.reason);
    case Verdict::kDamaged:
      return Refuse(400, v.reason);
    case Verdict::kFailed:
      return Refuse(503, v.reason.empty() ? "verification failed" : v.reason);
  }
  // The day in the path is only the client's claim; the verdict's day must match it, or a run
  // could be ranked on another day's board.
  if (v.day != day)
    return Refuse(422, "the replay is of the daily dive of " +
                           (v.day.empty() ? std::string("no day (not a daily dive)") : v.day) +
                           ", not of " + day);

  std::string err;
  // A known player keeps the stored salt and hash, and only the name changes. A new one is made
  // only now, so a refused replay leaves no player behind.
  Player player = known.value_or(Player{});
  if (!known) {
    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1) return Refuse(503, "no random salt");
    player.id = id;
    player.salt = Hex(salt, sizeof salt);
    player.tokenHash = HashToken(player.salt, token);
  }
  player.name = name;
  if (!store_.PutPlayer(player, &err)) return Refuse(503, "the store cannot write: " + err);
  if (!known) {
    // Two first submissions racing on other servers: the first token kept is the player's.
    const std::optional<Player> kept = store_.FindPlayer(id);
    // Hashed again with the stored salt: a racing submission may have stored a different one, so
    // the hash made above need not match even for the same token.
    if (!kept || kept->tokenHash != HashToken(kept->salt, token))
      return Refuse(403, "the token does not belong to this player");
  }
  Kept k;
  // The time is stored in milliseconds: 1.5 seconds becomes 1500.
  if (!store_.Submit(day, id, v.height, v.frames, r.body, (long long)(now * 1000), k, &err))
    return Refuse(503, "the store cannot write: " + err);
  // Rank and best speak of the player's best of the day, not of this run: 100 metres after an
  // earlier 120 answers height 100 and best 120.
  return Json(200, {{"accepted", true},
                    {"height", v.height},
                    {"rank", k.rank},
                    {"best", k.best},
                    {"players", k.players}});
}

Response Service::Top(const Request& r, const std::string& day) {
  int limit = 10;
  auto it = r.query.find("limit");
  if (it != r.query.end()) {
    const std::string& s = it->second;
    // Four digits at most keep stoi from throwing. With topMax at 100, both "0" and "101" are
    // refused rather than clamped.
    if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos)
      return Json(
          400, {{"error", "limit must be a number from 1 to " + std::to_string(limits_.topMax)}});
    limit = std::stoi(s);
    if (limit < 1 || limit > limits_.topMax)
      return Json(
          400, {{"error", "limit must be a number from 1 to " + std::to_string(limits_.topMax)}});
  }
  json runs = json::array();
  // The list carries names but not player ids, and "players" counts the whole day, not just the
  // rows returned.
  for (const RankedRun& run : store_.Top(day, limit))
    runs.push_back({{"rank", run.rank}, {"name", run.name}, {"height", run.height}});
  return Json(200, {{"day", day}, {"players", store_.Players(day)}, {"runs", runs}});
}

Response Service::PlayerLine(const std::string& day, const std::string& id) {
  if (!ValidId(id)) return Json(400, {{"error", "a player id is 32 lower-case hex digits"}});
  const std::optional<RankedRun> best = store_.PlayerBest(day, id);
  if (!best) return Json(404, {{"error", "no run of this player on " + day}});
  return Json(200, {{"day", day},
                    {"name", best->name},
                    {"height", best->height},
                    {"rank", best->rank},
                    {"players", store_.Players(day)}});
}

Response Service::ReplayOf(const std::string& day, const std::string& rank) {
  if (rank.empty() || rank.size() > 6 || rank.find_first_not_of("0123456789") != std::string::npos)
    return Json(400, {{"error", "a rank is a whole number from 1"}});
  // The replay is found by rank, not by player, so the same path can give another run once the
  // board changes.
  const std::optional<std::string> replay = store_.ReplayAt(day, std::stoi(rank));
  if (!replay) return NotFound();
  return {200, *replay, "application/x-seaward-replay"};
}

}  // namespace board
