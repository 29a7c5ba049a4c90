#include "run/board.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/base/log.h"
#include "platform/net/http.h"
#include "platform/save/prefs.h"

namespace game {

namespace {

using Json = nlohmann::json;

// The saves. Every one starts with "board.": none of them belongs to a run, and none is ever
// written into a replay or the trace (the token is a secret, and replays of top runs are served
// to everyone).
constexpr const char* kId = "board.id";        // 32 hex digits, made on the first submission
constexpr const char* kToken = "board.token";  // 64 hex digits, made with the id
constexpr const char* kName = "board.name";
constexpr const char* kOn = "board.on";
constexpr const char* kAsked = "board.asked";
// The waiting submissions, oldest first: [{"slot":N,"day":"YYYY-MM-DD"}], each replay under
// "board.run.N" (emptied once sent or refused).
constexpr const char* kQueue = "board.queue";
constexpr const char* kRunSlot = "board.run.";
// The last word of the board on each of the last few days: {"YYYY-MM-DD": {...}}.
constexpr const char* kStandings = "board.standings";

// Dives waiting beyond this many: the oldest gives way (a day's board keeps a player's best
// run only, and the board takes runs of yesterday and today).
constexpr size_t kMostWaiting = 12;
constexpr size_t kDaysOfStandings = 4;

struct Waiting {
  int slot = 0;
  std::string day;
};

using Handler = std::function<void(const sw::HttpResponse&)>;

// What the client holds between frames: the address it was given, the requests in flight and
// the submissions due. Configuration and a mailbox, not state of a run (nothing here changes a
// step), so it lives outside the program's reset.
struct Client {
  std::string address;
  std::vector<std::string> due;  // days of ended dives whose replays the next Poll takes
  std::map<sw::HttpId, Handler> inFlight;
  std::vector<std::function<void()>> answered;  // answers known without asking (no board)
  sw::HttpId sending = 0;
  std::string sendingDay;
  int failures = 0;    // in a row, of the submission at the queue's head
  double nextTry = 0;  // seconds on the steady clock
  double retryFirst = 2, retryMost = 300;
};

Client& TheClient() {
  static Client c;
  return c;
}

// The test's stand-in board, and the answers waiting for it.
struct FakeBoard {
  Board::Fake* fake = nullptr;
  std::vector<std::function<void()>> waiting;
};

FakeBoard& TheFake() {
  static FakeBoard f;
  return f;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool IsDay(const std::string& d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

bool AllHex(const std::string& s, size_t n) {
  return s.size() == n && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Decodes one UTF-8 code point at `i` and steps past it; -1 when the bytes are not UTF-8.
long NextCodePoint(const std::string& s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int n = 0;
  long cp = 0;
  if (c < 0x80) {
    cp = c;
  } else if ((c >> 5) == 6) {
    n = 1, cp = c & 0x1f;
  } else if ((c >> 4) == 14) {
    n = 2, cp = c & 0x0f;
  } else if ((c >> 3) == 30) {
    n = 3, cp = c & 0x07;
  } else {
    return -1;
  }
  if (i + size_t(n) >= s.size()) return -1;
  for (int k = 1; k <= n; ++k) {
    const unsigned char d = static_cast<unsigned char>(s[i + size_t(k)]);
    if ((d >> 6) != 2) return -1;
    cp = (cp << 6) | (d & 0x3f);
  }
  static const long kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
  i += size_t(n) + 1;
  return cp;
}

std::vector<Waiting> Queue() {
  std::vector<Waiting> out;
  const Json j = Json::parse(sw::Prefs::GetString(kQueue), nullptr, false);
  if (!j.is_array()) return out;
  for (const Json& e : j) {
    if (!e.is_object() || !e.contains("slot") || !e["slot"].is_number_integer() ||
        !e.contains("day") || !e["day"].is_string() || !IsDay(e["day"].get<std::string>()))
      continue;
    out.push_back({e["slot"].get<int>(), e["day"].get<std::string>()});
  }
  return out;
}

void KeepQueue(const std::vector<Waiting>& q) {
  Json j = Json::array();
  for (const Waiting& w : q) j.push_back({{"slot", w.slot}, {"day", w.day}});
  sw::Prefs::SetString(kQueue, j.dump());
}

std::string SlotKey(int slot) { return kRunSlot + std::to_string(slot); }

void Enqueue(const std::string& day, const std::string& replay) {
  std::vector<Waiting> q = Queue();
  while (q.size() >= kMostWaiting) {
    sw::Debug::Log("board: the waiting dive of " + q.front().day + " gives way to a newer one");
    sw::Prefs::SetString(SlotKey(q.front().slot), "");
    q.erase(q.begin());
  }
  int slot = 0;
  while (std::any_of(q.begin(), q.end(), [slot](const Waiting& w) { return w.slot == slot; }))
    ++slot;
  // The replay first: a queue that names a slot always finds its replay there.
  sw::Prefs::SetString(SlotKey(slot), replay);
  q.push_back({slot, day});
  KeepQueue(q);
}

// Takes the head of the queue off (sent or refused).
void DropHead() {
  std::vector<Waiting> q = Queue();
  if (q.empty()) return;
  const int slot = q.front().slot;
  q.erase(q.begin());
  KeepQueue(q);
  sw::Prefs::SetString(SlotKey(slot), "");
}

void KeepStanding(const std::string& day, const Json& standing) {
  Json all = Json::parse(sw::Prefs::GetString(kStandings), nullptr, false);
  if (!all.is_object()) all = Json::object();
  all[day] = standing;
  // Days sort as text: the oldest go first.
  while (all.size() > kDaysOfStandings) all.erase(all.begin());
  sw::Prefs::SetString(kStandings, all.dump());
}

std::string Reason(const sw::HttpResponse& r) {
  const Json j = Json::parse(r.body, nullptr, false);
  if (j.is_object()) {
    for (const char* key : {"reason", "error"})
      if (j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
  }
  return "the board answered " + std::to_string(r.status);
}

std::string Unreachable(const sw::HttpResponse& r) {
  return r.status == 0 ? "the board can't be reached" : "the board is not answering";
}

int IntOf(const Json& j, const char* key) {
  return j.is_object() && j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : 0;
}

std::string Url(const std::string& path) { return TheClient().address + path; }

sw::HttpId Ask(sw::HttpRequest r, Handler then) {
  const sw::HttpId id = sw::Http::Send(std::move(r));
  TheClient().inFlight[id] = std::move(then);
  return id;
}

void Get(const std::string& path, Handler then) {
  sw::HttpRequest r;
  r.url = Url(path);
  r.timeoutSeconds = 15;
  Ask(std::move(r), std::move(then));
}

// The player's id and token, made from the system's randomness the first time they are needed.
void EnsurePlayer() {
  if (AllHex(sw::Prefs::GetString(kId), 32) && AllHex(sw::Prefs::GetString(kToken), 64)) return;
  sw::Prefs::SetString(kToken, sw::RandomHex(32));
  sw::Prefs::SetString(kId, sw::RandomHex(16));
}

std::string ShownName() {
  const std::string name = sw::Prefs::GetString(kName);
  if (Board::ValidName(name)) return name;
  return "Diver " + sw::Prefs::GetString(kId).substr(0, 4);
}

void Answered(const std::string& day, const sw::HttpResponse& r);

void SendHead() {
  Client& c = TheClient();
  const std::vector<Waiting> q = Queue();
  if (q.empty()) return;
  const Waiting head = q.front();
  const std::string replay = sw::Prefs::GetString(SlotKey(head.slot));
  if (replay.empty()) {  // lost its replay (a damaged save): nothing to send
    DropHead();
    return;
  }
  EnsurePlayer();
  sw::HttpRequest r;
  r.method = "POST";
  r.url = Url("/v1/daily/" + head.day + "/runs");
  r.headers = {{"X-Seaward-Player", sw::Prefs::GetString(kId)},
               {"X-Seaward-Token", sw::Prefs::GetString(kToken)},
               {"X-Seaward-Name", ShownName()}};
  r.body = replay;
  r.contentType = "application/x-seaward-replay";
  r.timeoutSeconds = 60;  // the board plays the run before it answers
  c.sendingDay = head.day;
  c.sending = Ask(std::move(r), [day = head.day](const sw::HttpResponse& a) { Answered(day, a); });
}

void Answered(const std::string& day, const sw::HttpResponse& r) {
  Client& c = TheClient();
  c.sending = 0;
  c.sendingDay.clear();
  if (r.status == 200) {
    const Json j = Json::parse(r.body, nullptr, false);
    Json s = {{"state", "accepted"},
              {"rank", IntOf(j, "rank")},
              {"of", IntOf(j, "players")},
              {"height", IntOf(j, "height")},
              {"best", IntOf(j, "best")}};
    KeepStanding(day, s);
    DropHead();
    c.failures = 0;
    c.nextTry = 0;
    sw::Debug::Log("board: the dive of " + day + " is on the board at " +
                   std::to_string(IntOf(j, "height")) + " m, #" + std::to_string(IntOf(j, "rank")) +
                   " of " + std::to_string(IntOf(j, "players")));
    return;
  }
  // Refused for good: the same run would be refused again.
  if (r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429) {
    const std::string why = Reason(r);
    KeepStanding(day, {{"state", "refused"}, {"reason", why}});
    DropHead();
    c.failures = 0;
    c.nextTry = 0;
    sw::Debug::LogWarning("board: the dive of " + day + " was refused (" +
                          std::to_string(r.status) + "): " + why);
    return;
  }
  // No answer, a board in trouble or too many at once: it waits, and is sent again later.
  ++c.failures;
  double wait = c.retryFirst;
  for (int i = 1; i < c.failures && wait < c.retryMost; ++i) wait *= 2;
  c.nextTry = Now() + std::min(wait, c.retryMost);
  sw::Debug::Log("board: the dive of " + day + " waits to be sent (" +
                 (r.status ? "the board answered " + std::to_string(r.status) : r.error) + ")");
}

}  // namespace

bool Board::Available() { return !TheClient().address.empty(); }

void Board::SetAddress(const std::string& url) {
  std::string a = url;
  while (!a.empty() && a.back() == '/') a.pop_back();
  TheClient().address = a;
}

const std::string& Board::Address() { return TheClient().address; }

bool Board::On() { return sw::Prefs::GetInt(kOn, 0) != 0; }
void Board::SetOn(bool on) { sw::Prefs::SetInt(kOn, on ? 1 : 0); }
bool Board::Asked() { return sw::Prefs::GetInt(kAsked, 0) != 0; }
void Board::SetAsked() { sw::Prefs::SetInt(kAsked, 1); }

std::string Board::Name() {
  const std::string name = sw::Prefs::GetString(kName);
  return ValidName(name) ? name : std::string();
}

bool Board::ValidName(const std::string& name) {
  size_t i = 0;
  int count = 0;
  bool visible = false;
  while (i < name.size()) {
    const long cp = NextCodePoint(name, i);
    if (cp < 0) return false;
    const bool ascii = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') ||
                       (cp >= '0' && cp <= '9') || cp == ' ' || cp == '-' || cp == '_' || cp == '.';
    // Letters of other scripts (accented Latin, Greek, Cyrillic, CJK, kana, Hangul); no
    // symbols, controls or invisible marks.
    const bool letter = (cp >= 0xc0 && cp <= 0x24f && cp != 0xd7 && cp != 0xf7) ||
                        (cp >= 0x370 && cp <= 0x4ff) || (cp >= 0x3040 && cp <= 0x30ff) ||
                        (cp >= 0x4e00 && cp <= 0x9fff) || (cp >= 0xac00 && cp <= 0xd7a3);
    if (!ascii && !letter) return false;
    if (cp != ' ') visible = true;
    if (++count > 16) return false;
  }
  return visible && name.front() != ' ' && name.back() != ' ';
}

bool Board::SetName(const std::string& name) {
  if (!ValidName(name)) return false;
  sw::Prefs::SetString(kName, name);
  return true;
}

void Board::SubmitEndedDive(const std::string& day) {
  if (Fake* f = TheFake().fake) return f->submitted.push_back(day);
  if (!Available() || !On() || !IsDay(day)) return;
  TheClient().due.push_back(day);
}

BoardStanding Board::Standing(const std::string& day) {
  if (Fake* f = TheFake().fake) return f->standing;
  BoardStanding s;
  const Client& c = TheClient();
  if (c.sending && c.sendingDay == day) {
    s.state = BoardStanding::State::Sending;
    return s;
  }
  if (std::find(c.due.begin(), c.due.end(), day) != c.due.end()) {
    s.state = BoardStanding::State::Queued;
    return s;
  }
  for (const Waiting& w : Queue())
    if (w.day == day) {
      s.state = BoardStanding::State::Queued;
      return s;
    }
  const Json all = Json::parse(sw::Prefs::GetString(kStandings), nullptr, false);
  if (!all.is_object() || !all.contains(day) || !all[day].is_object()) return s;
  const Json& j = all[day];
  const std::string state = j.value("state", "");
  if (state == "accepted") {
    s.state = BoardStanding::State::Accepted;
    s.rank = IntOf(j, "rank");
    s.of = IntOf(j, "of");
    s.height = IntOf(j, "height");
    s.best = IntOf(j, "best");
  } else if (state == "refused") {
    s.state = BoardStanding::State::Refused;
    s.reason = j.value("reason", "");
  }
  return s;
}

void Board::FetchTop(const std::string& day, int limit, std::function<void(const BoardTop&)> done) {
  if (TheFake().fake) {
    TheFake().waiting.push_back([done] {
      if (Fake* f = TheFake().fake; f && done) done(f->top);
    });
    return;
  }
  Client& c = TheClient();
  if (!Available() || !IsDay(day)) {
    c.answered.push_back([done, day] {
      BoardTop t;
      t.error = Available() ? "no such day: " + day : "no board";
      if (done) done(t);
    });
    return;
  }
  // The top and the player's own line, asked at once; `done` runs when both have answered.
  struct Join {
    BoardTop top;
    int waiting = 2;
    std::function<void(const BoardTop&)> done;
    void Arrived() {
      if (--waiting > 0) return;
      if (top.ok)
        for (BoardLine& l : top.runs)
          if (top.mine.rank > 0 && l.rank == top.mine.rank && l.name == top.mine.name)
            l.mine = true;
      if (done) done(top);
    }
  };
  auto join = std::make_shared<Join>();
  join->done = std::move(done);
  limit = std::clamp(limit, 1, 100);
  Get("/v1/daily/" + day + "/top?limit=" + std::to_string(limit),
      [join](const sw::HttpResponse& r) {
        if (r.status != 200) {
          join->top.error = r.status >= 500 || r.status == 0 ? Unreachable(r) : Reason(r);
        } else {
          const Json j = Json::parse(r.body, nullptr, false);
          if (!j.is_object() || !j.contains("runs") || !j["runs"].is_array()) {
            join->top.error = "the board's answer makes no sense";
          } else {
            join->top.ok = true;
            join->top.players = IntOf(j, "players");
            for (const Json& e : j["runs"]) {
              BoardLine l;
              l.rank = IntOf(e, "rank");
              l.height = IntOf(e, "height");
              l.name = e.is_object() ? e.value("name", "") : "";
              if (l.rank > 0) join->top.runs.push_back(l);
            }
          }
        }
        join->Arrived();
      });
  const std::string id = sw::Prefs::GetString(kId);
  if (!AllHex(id, 32)) {
    join->Arrived();  // never sent a run: no line of their own
    return;
  }
  Get("/v1/daily/" + day + "/players/" + id, [join](const sw::HttpResponse& r) {
    if (r.status == 200) {
      const Json j = Json::parse(r.body, nullptr, false);
      join->top.mine.rank = IntOf(j, "rank");
      join->top.mine.height = IntOf(j, "height");
      join->top.mine.name = j.is_object() ? j.value("name", "") : "";
      join->top.mine.mine = join->top.mine.rank > 0;
    }
    join->Arrived();
  });
}

void Board::FetchGhost(
    const std::string& day, int rank,
    std::function<void(bool ok, const std::string& ghost, const std::string& why)> done) {
  if (TheFake().fake) {
    TheFake().waiting.push_back([done] {
      if (Fake* f = TheFake().fake; f && done) done(f->ghostOk, f->ghost, f->why);
    });
    return;
  }
  Client& c = TheClient();
  if (!Available() || !IsDay(day) || rank < 1) {
    c.answered.push_back([done] {
      if (done) done(false, {}, Available() ? "no such run" : "no board");
    });
    return;
  }
  Get("/v1/daily/" + day + "/runs/" + std::to_string(rank) + "/replay",
      [done](const sw::HttpResponse& r) {
        if (!done) return;
        if (r.status != 200)
          return done(false, {}, r.status == 404 ? "no run at that place today" : Unreachable(r));
        if (!hooks().ghostOfReplay) return done(false, {}, "no way to play a replay here");
        std::string ghost, why;
        const bool ok = hooks().ghostOfReplay(r.body, ghost, why);
        done(ok, ok ? ghost : std::string(), why);
      });
}

void Board::Poll() {
  if (Fake* f = TheFake().fake) {
    if (f->held) return;
    std::vector<std::function<void()>> answers;
    answers.swap(TheFake().waiting);
    for (auto& a : answers) a();
    return;
  }
  Client& c = TheClient();
  for (sw::HttpDone& d : sw::Http::Poll()) {
    auto it = c.inFlight.find(d.id);
    if (it == c.inFlight.end()) continue;
    Handler h = std::move(it->second);
    c.inFlight.erase(it);
    h(d.response);
  }
  std::vector<std::function<void()>> answered;
  answered.swap(c.answered);
  for (auto& a : answered) a();

  if (!c.due.empty()) {
    std::vector<std::string> due;
    due.swap(c.due);
    for (const std::string& day : due) {
      const std::string replay = hooks().endedDiveReplay ? hooks().endedDiveReplay() : "";
      if (replay.empty()) {
        sw::Debug::LogWarning("board: no replay of the dive of " + day + " to send");
        continue;
      }
      Enqueue(day, replay);
      c.nextTry = 0;  // a new dive: try now, whatever the last failure said
    }
  }
  if (Available() && On() && !c.sending && Now() >= c.nextTry) SendHead();
}

void Board::SetRetry(double firstSeconds, double mostSeconds) {
  TheClient().retryFirst = firstSeconds;
  TheClient().retryMost = mostSeconds;
}

void Board::Forget() {
  Client& c = TheClient();
  const std::string address = c.address;
  const double first = c.retryFirst, most = c.retryMost;
  c = Client{};
  c.address = address;
  c.retryFirst = first;
  c.retryMost = most;
}

void Board::SetFake(Fake* fake) {
  TheFake().fake = fake;
  TheFake().waiting.clear();
}

Board::Hooks& Board::hooks() {
  static Hooks h;
  return h;
}

}  // namespace game
