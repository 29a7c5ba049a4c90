// The daily board as a player meets it: the real server on the loopback, real daily dives
// recorded by the game, and the forgeries a cheat would try, each refused with nothing stored.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <ctime>
#include <thread>

#include "pg_cluster.h"
#include "run_game.h"

namespace {

using namespace seaward::test;

// The offset counts whole UTC days of 86400 seconds, so -2 gives the day before yesterday. UTC has
// no clock changes, so the step never lands on a wrong date.
std::string UtcDay(long long offsetDays = 0) {
  const std::time_t t = std::time(nullptr) + offsetDays * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// Jumps straight down every four seconds until the hearts are gone.
std::string Dives(int n = 40) {
  std::string s;
  // Jump i is pressed at frame 60 + 240 * i and released 20 frames later: 60, 300, 540, 780 and so
  // on. With 40 jumps the last presses (9180 and 9420) lie past the 9000 frames that Record plays,
  // so the script never runs dry first. The forged replay with jumps taken out relies on the
  // fourth press being at 780.
  for (int i = 0, f = 60; i < n; ++i, f += 240)
    s += std::to_string(f) + " down 540 900\n" + std::to_string(f + 20) + " up\n";
  return s;
}

// A daily dive played headless and recorded; `extra` goes on its command line.
std::string Record(const fs::path& dir, const std::string& name, const std::string& day,
                   std::vector<std::string> extra = {}, const std::string& script = Dives()) {
  // Each call overwrites the same script file, so recordings into one directory must run one after
  // another. The saves and the replay carry the recording's name and stay apart, which keeps one
  // dive's best out of another's.
  WriteFile(dir / "dives.txt", script);
  std::vector<std::string> args{"--headless",
                                "--data-dir",
                                (dir / ("data-" + name)).string(),
                                "--input",
                                (dir / "dives.txt").string(),
                                "--frames",
                                "9000",
                                "--record",
                                (dir / (name + ".replay")).string()};
  // An empty day leaves the option out and records an ordinary run.
  if (!day.empty()) args.insert(args.end(), {"--daily", day});
  args.insert(args.end(), extra.begin(), extra.end());
  const GameOutput g = RunGame(args);
  EXPECT_EQ(g.status, 0) << g.command << "\n" << g.err;
  return ReadFile(dir / (name + ".replay"));
}

// Pads the number on the left with "d", a hex digit, to the 32 characters of a player's id: 7
// becomes 31 d's and a 7. Different non-negative numbers give different ids.
std::string Id(int n) {
  std::string s = std::to_string(n);
  return std::string(32 - s.size(), 'd') + s;
}

// The server as a child process with one HTTP client for it. The port is declared first because
// the initializers of the process and the client both read it. The constructor returns once the
// health check answers 200.
class Board {
 public:
  Board(const fs::path& dir, const std::string& store, std::vector<std::string> extra = {})
      : port_(FreePort()),
        process_(std::make_unique<GameProcess>([&] {
          std::vector<std::string> args{"board",   "--listen", "127.0.0.1:" + std::to_string(port_),
                                        "--store", store,      "--workers",
                                        "2"};
          args.insert(args.end(), extra.begin(), extra.end());
          return args;
        }())),
        client_("127.0.0.1", port_) {
    (void)dir;
    // The answer to a submission carries the verdict on its replay, so the client has to wait
    // while the board works it out.
    client_.set_read_timeout(30, 0);
    for (int i = 0; i < 200; ++i) {
      if (auto r = client_.Get("/v1/health"); r && r->status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "the board did not come up: " << process_->Wait().err;
  }
  // The player's number sets the id and the name, while the token is the same for all of them.
  httplib::Result Submit(const std::string& day, const std::string& replay, int player = 1) {
    httplib::Headers h{{"X-Seaward-Player", Id(player)},
                       {"X-Seaward-Token", std::string(64, 'e')},
                       {"X-Seaward-Name", "Diver " + std::to_string(player)}};
    return client_.Post(("/v1/daily/" + day + "/runs").c_str(), h, replay,
                        "application/x-seaward-replay");
  }
  httplib::Result Get(const std::string& path) { return client_.Get(path.c_str()); }
  // SIGKILL cannot be caught, so the server gets no chance to finish or flush anything. Waiting
  // afterwards makes sure that it is gone.
  void Kill() { kill(process_->pid(), SIGKILL), process_->Wait(); }
  GameOutput Stop() { return process_->Stop(); }

 private:
  int port_;
  std::unique_ptr<GameProcess> process_;
  httplib::Client client_;
};

// No answer gives a null value and a body that is not JSON gives a discarded one, neither of them
// throwing here. Calling value() on either would throw.
Json Body(const httplib::Result& r) { return r ? Json::parse(r->body, nullptr, false) : Json(); }

// The replay with its first line's "what" replaced by "with".
std::string Edited(std::string replay, const std::string& what, const std::string& with) {
  // Replaces the first match in the whole text. Without a match the replay comes back unchanged,
  // and a forgery made from it would fail the test by being judged as the real run.
  const size_t at = replay.find(what);
  if (at != std::string::npos) replay.replace(at, what.size(), with);
  return replay;
}

TEST(DailyBoard, TakesARealRunAtTheHeightItReplaysToAndRefusesEveryForgery) {
  const fs::path dir = TempDir("board");
  // Taken once, so that the recordings and the requests name the same day even if midnight passes
  // in between.
  const std::string today = UtcDay();
  const std::string real = Record(dir, "real", today);
  ASSERT_NE(real.find("\"daily\":\"" + today + "\""), std::string::npos) << real.substr(0, 400);
  const std::string old = Record(dir, "old", UtcDay(-2));
  const std::string ordinary = Record(dir, "ordinary", "");
  const std::string invincible =
      Record(dir, "invincible", today, {"--set", "Manager.invincibleMode=true"});
  // Runs an input script can make and a player cannot: the diver put back on the ladder top,
  // hearts set, a reward sent as if from the host, a button pressed by its name.
  const std::string touched = Record(dir, "touched", today, {}, Dives() + "700 touch powerup\n");
  // Frame 700 falls between the third jump, pressed at 540, and the fourth at 780.
  const std::string healed = Record(dir, "healed", today, {}, Dives() + "700 hearts 1\n");
  const std::string rewarded =
      Record(dir, "rewarded", today, {}, Dives() + "700 host CustomReward heart\n");
  // What the recording says the day's best became.
  const Json end = Json::parse(real.substr(real.rfind("\n", real.size() - 2) + 1));
  // The search starts at size - 2 to step over the newline that ends the text, and so finds the
  // one before the last line. In "a\nb\n" it finds index 1 and leaves "b\n".
  const int height = end["saves"]["dailyBest"];
  ASSERT_GT(height, 0);

  Board board(dir, "sqlite:" + (dir / "board.sqlite").string());
  struct Forgery {
    const char* what;
    std::string day, replay;
    int status;
    const char* says;
  };
  // Every jump after the third taken out: the diver stands on the ladder where the recording
  // says the run ended.
  std::string fewerJumps = real.substr(0, real.find("{\"f\":780,"));
  // The presses at 60, 300 and 540 stay, followed by the original last line with its claimed
  // height.
  fewerJumps += real.substr(real.rfind("\n", real.size() - 2) + 1);
  // Replays that cannot be read get 400, an oversized one 413, and readable ones that break a rule
  // 422. The old dive is sent twice: under today, where its day does not match, and under its own
  // day, where only its age is wrong. A "0" put before the digest changes it whatever it was. "Cut
  // short" ends after a whole line, "cut in a line" at the middle byte.
  const Forgery forgeries[] = {
      {"the height edited", today,
       Edited(real, "\"dailyBest\":" + std::to_string(height), "\"dailyBest\":9999"), 422,
       "went differently"},
      {"jumps taken out, the end kept", today, fewerJumps, 422, "went differently"},
      {"jumps taken out, a better end claimed", today,
       Edited(fewerJumps, "\"dailyBest\":" + std::to_string(height), "\"dailyBest\":9999"), 422,
       "went differently"},
      {"another day's dive", today, old, 422, "not of"},
      {"a day the board is past", UtcDay(-2), old, 422, "only"},
      {"another build's", today, Edited(real, "\"digest\":\"", "\"digest\":\"0"), 422,
       "other game logic"},
      {"changed game values", today, invincible, 422, "changed game values"},
      {"not a daily dive", today, ordinary, 422, "not of a daily dive"},
      {"the diver moved by a script", today, touched, 422, "scripted input (\"touch powerup\""},
      {"hearts set by a script", today, healed, 422, "scripted input (\"hearts 1\""},
      {"a host's reward in the dive", today, rewarded, 422, "scripted input (a host message"},
      {"cut short", today, real.substr(0, real.rfind('\n', real.size() / 2) + 1), 400, "truncated"},
      {"cut in a line", today, real.substr(0, real.size() / 2), 400, "not a JSON object"},
      {"not a replay at all", today, "GET / HTTP/1.1\r\n", 400, "the replay:1:"},
      {"far too large", today, real + std::string(2 << 20, ' '), 413, "too large"},
  };
  // A new player for each forgery, from 100 up, so none counts against another and player 1 is
  // still unknown when the real run is sent.
  int forger = 100;
  for (const Forgery& f : forgeries) {
    const auto r = board.Submit(f.day, f.replay, forger++);
    ASSERT_TRUE(r) << f.what;
    EXPECT_EQ(r->status, f.status) << f.what << ": " << r->body;
    const Json j = Body(r);
    // The default is true, so an answer that lacks the field fails too.
    EXPECT_EQ(j.value("accepted", true), false) << f.what;
    EXPECT_NE(j.value("reason", "").find(f.says), std::string::npos) << f.what << ": " << r->body;
  }
  // Nothing of the forgers was kept.
  EXPECT_EQ(Body(board.Get("/v1/daily/" + today + "/top"))["players"], 0);

  auto r = board.Submit(today, real, 1);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(
      Body(r),
      Json(
          {{"accepted", true}, {"height", height}, {"rank", 1}, {"best", height}, {"players", 1}}));
  EXPECT_EQ(
      Body(board.Get("/v1/daily/" + today + "/top?limit=10"))["runs"],
      Json::parse("[{\"rank\":1,\"name\":\"Diver 1\",\"height\":" + std::to_string(height) + "}]"));
  // The replay is handed out byte for byte as it was submitted.
  EXPECT_EQ(board.Get("/v1/daily/" + today + "/runs/1/replay")->body, real);
  const GameOutput stopped = board.Stop();
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  // One line a request, and no token in any.
  EXPECT_NE(stopped.out.find("POST /v1/daily/" + today + "/runs 200"), std::string::npos)
      << stopped.out;
  EXPECT_EQ(stopped.out.find(std::string(64, 'e')), std::string::npos);
}

// An answer of 200 promises that the run is stored. Runs the board may have stored without the
// answer getting through are not checked.
TEST(DailyBoard, AKillDuringSubmissionsLosesNoRunItAccepted) {
  const fs::path dir = TempDir("kill");
  const std::string today = UtcDay();
  const std::string real = Record(dir, "real", today);
  const std::string store = "sqlite:" + (dir / "board.sqlite").string();
  std::vector<int> accepted;
  {
    // Many players from one address, as fast as they are answered: no limits in the way.
    Board board(dir, store, {"--per-player", "0", "--per-address", "0"});
    std::atomic<bool> stop{false};
    std::mutex m;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
      senders.emplace_back([&, t] {
        // Each thread has its own hundred players, thread 2 taking 200 to 299, so no player is
        // sent twice.
        for (int p = t * 100; !stop && p < t * 100 + 100; ++p) {
          const auto r = board.Submit(today, real, p);
          if (r && r->status == 200) {
            std::lock_guard<std::mutex> lock(m);
            accepted.push_back(p);
          }
        }
      });
    // Killed once a dozen runs are in, or after a minute however many are.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
         std::chrono::steady_clock::now() < until;) {
      {
        std::lock_guard<std::mutex> lock(m);
        if (accepted.size() >= 12) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kill comes before the stop flag, so the senders are still submitting when the server
    // dies. They are joined before the block ends because they use the board, and after that the
    // list can be read without the lock.
    board.Kill();
    stop = true;
    for (std::thread& s : senders) s.join();
  }
  EXPECT_GE(accepted.size(), 12u) << "too few runs accepted before the kill";
  // A new server on the same database file has only what the killed one had stored there.
  Board again(dir, store);
  for (int p : accepted)
    EXPECT_EQ(again.Get("/v1/daily/" + today + "/players/" + Id(p))->status, 200) << p;
}

}  // namespace
