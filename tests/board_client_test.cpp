// The game's client of the daily board, in this process with the desktop's HTTP, against the
// real board on the loopback (a real daily dive recorded by the game) and against a stand-in
// board that answers what a test wants.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/options.h"
#include "board/service.h"
#include "pg_cluster.h"
#include "platform/backends/http_desktop.h"
#include "platform/base/log.h"
#include "platform/net/http.h"
#include "platform/save/prefs.h"
#include "platform/time/trace.h"
#include "run/board.h"
#include "run_game.h"

namespace {

using namespace seaward::test;
using game::Board;
using game::BoardStanding;
using State = game::BoardStanding::State;

std::string UtcToday() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// A token of the player's whose every appearance outside the saves is a leak.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Today's daily dive played headless and recorded, from saves that hold a board token: jumps
// straight down every four seconds until the hearts are gone.
std::string RecordDailyDive(const fs::path& dir) {
  std::string dives;
  for (int i = 0, f = 60; i < 40; ++i, f += 240)
    dives += std::to_string(f) + " down 540 900\n" + std::to_string(f + 20) + " up\n";
  WriteFile(dir / "dives.txt", dives);
  const std::string data = (dir / "data").string();
  for (const auto& [key, value] :
       {std::pair{"board.token", kToken}, std::pair{"board.name", std::string("Ann")}}) {
    const GameOutput set = RunGame({"prefs", "set", key, value, "--data-dir", data});
    EXPECT_EQ(set.status, 0) << set.err;
  }
  const GameOutput g = RunGame({"--headless", "--data-dir", data, "--input",
                                (dir / "dives.txt").string(), "--frames", "9000", "--record",
                                (dir / "dive.replay").string(), "--daily", UtcToday()});
  EXPECT_EQ(g.status, 0) << g.command << "\n" << g.err;
  return ReadFile(dir / "dive.replay");
}

// The height the recording's end says the day's best became.
int RecordedBest(const std::string& replay) {
  const Json end = Json::parse(replay.substr(replay.rfind('\n', replay.size() - 2) + 1));
  return end["saves"].value("dailyBest", 0);
}

// The client as the window runs it, on saves of its own, with every log line kept.
class BoardClient : public ::testing::Test {
 protected:
  void SetUp() override {
    sw::Prefs::ResetToMemory();
    sw::Http::Use(sw::DesktopHttp());
    Board::Forget();
    Board::SetRetry(0.05, 0.2);
    Board::hooks().endedDiveReplay = [this] { return replay_; };
    sw::Trace::Open(&trace_);
    sw::Debug::sink = [this](sw::LogLevel, const std::string& line) {
      std::lock_guard<std::mutex> lock(logM_);
      log_ += line + "\n";
    };
  }
  void TearDown() override {
    sw::Trace::Close();
    sw::Debug::sink = nullptr;
    Board::hooks() = {};
    Board::SetAddress("");
    Board::Forget();
    sw::Http::Use(nullptr);
    sw::Prefs::ResetToMemory();
  }
  // Polls as the window does, a frame at a time, until `done` or about half a minute.
  template <class Done>
  bool PollUntil(Done done) {
    for (int i = 0; i < 3000; ++i) {
      Board::Poll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string Log() {
    std::lock_guard<std::mutex> lock(logM_);
    return log_;
  }

  std::string replay_;
  std::ostringstream trace_;  // written on this thread only
  std::mutex logM_;
  std::string log_;
};

// The real board, serving from a SQLite file on a port of the loopback.
class RealBoard {
 public:
  RealBoard(const fs::path& dir, int port)
      : port_(port),
        process_({"board", "--listen", "127.0.0.1:" + std::to_string(port), "--store",
                  "sqlite:" + (dir / "board.sqlite").string(), "--workers", "1"}),
        client_("127.0.0.1", port) {
    for (int i = 0; i < 400; ++i) {
      if (auto r = client_.Get("/v1/health"); r && r->status == 200) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "the board did not come up: " << process_.Wait().err;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Client& client() { return client_; }
  GameOutput Stop() { return process_.Stop(); }

 private:
  int port_;
  GameProcess process_;
  httplib::Client client_;
};

TEST_F(BoardClient, SendsADailyDiveReadsItsPlaceBackAndNeverShowsTheToken) {
  const fs::path dir = TempDir("client");
  replay_ = RecordDailyDive(dir);
  ASSERT_FALSE(replay_.empty());
  EXPECT_EQ(replay_.find(kToken), std::string::npos) << "the token went into the replay";
  EXPECT_EQ(replay_.find("board."), std::string::npos) << "a board save went into the replay";
  const int height = RecordedBest(replay_);
  ASSERT_GT(height, 0);
  const std::string today = UtcToday();

  RealBoard board(dir, FreePort());
  Board::SetAddress(board.Url() + "/");
  ASSERT_TRUE(Board::Available());

  // Off until the player turns it on: an ended dive goes nowhere.
  Board::SubmitEndedDive(today);
  for (int i = 0; i < 20; ++i) Board::Poll();
  EXPECT_EQ(Board::Standing(today).state, State::None);
  EXPECT_EQ(sw::Prefs::GetString("board.id"), "");

  Board::SetOn(true);
  ASSERT_TRUE(Board::SetName("Ann"));
  Board::SubmitEndedDive(today);
  EXPECT_EQ(Board::Standing(today).state, State::Queued);
  ASSERT_TRUE(PollUntil([&] {
    const State s = Board::Standing(today).state;
    return s == State::Accepted || s == State::Refused;
  })) << Log();
  const BoardStanding s = Board::Standing(today);
  ASSERT_EQ(s.state, State::Accepted) << s.reason;
  EXPECT_EQ(s.rank, 1);
  EXPECT_EQ(s.of, 1);
  EXPECT_EQ(s.height, height);
  EXPECT_EQ(s.best, height);
  // The player was made from the system's randomness on the first submission, and nothing waits.
  const std::string id = sw::Prefs::GetString("board.id"),
                    token = sw::Prefs::GetString("board.token");
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  EXPECT_EQ(sw::Prefs::GetString("board.queue"), "[]");
  EXPECT_EQ(sw::Prefs::GetString("board.run.0"), "");

  // The day's top with the player's own line, and the top run's replay as it was sent.
  game::BoardTop top;
  bool topDone = false;
  Board::FetchTop(today, 10, [&](const game::BoardTop& t) { top = t, topDone = true; });
  EXPECT_FALSE(topDone) << "answered inside the call, not by a Poll";
  ASSERT_TRUE(PollUntil([&] { return topDone; }));
  ASSERT_TRUE(top.ok) << top.error;
  EXPECT_EQ(top.players, 1);
  ASSERT_EQ(top.runs.size(), 1u);
  EXPECT_EQ(top.runs[0].rank, 1);
  EXPECT_EQ(top.runs[0].name, "Ann");
  EXPECT_EQ(top.runs[0].height, height);
  EXPECT_TRUE(top.runs[0].mine);
  EXPECT_EQ(top.mine.rank, 1);

  std::string played;
  Board::hooks().ghostOfReplay = [&](const std::string& r, std::string& ghost, std::string&) {
    played = r;
    ghost = "path";
    return true;
  };
  struct Ghost {
    bool done = false, ok = false;
    std::string ghost, why;
  } best, second;
  auto into = [](Ghost& g) {
    return [&g](bool ok, const std::string& ghost, const std::string& why) {
      g = {true, ok, ghost, why};
    };
  };
  Board::FetchGhost(today, 1, into(best));
  Board::FetchGhost(today, 2, into(second));
  ASSERT_TRUE(PollUntil([&] { return best.done && second.done; }));
  EXPECT_TRUE(best.ok) << best.why;
  EXPECT_EQ(best.ghost, "path");
  EXPECT_EQ(played, replay_);
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.why, "no run at that place today");

  // A forged dive is refused with the board's reason and not kept to be sent again.
  std::string forged = replay_;
  const std::string claim = "\"dailyBest\":" + std::to_string(height);
  forged.replace(forged.rfind(claim), claim.size(), "\"dailyBest\":9999");
  replay_ = forged;
  Board::SubmitEndedDive(today);
  ASSERT_TRUE(PollUntil([&] { return Board::Standing(today).state == State::Refused; })) << Log();
  EXPECT_NE(Board::Standing(today).reason.find("went differently"), std::string::npos)
      << Board::Standing(today).reason;
  EXPECT_EQ(sw::Prefs::GetString("board.queue"), "[]");

  // A page of another origin may ask: every answer allows it, and the preflight of a
  // submission allows the board's headers.
  httplib::Headers preflight{
      {"Origin", "http://game.example"},
      {"Access-Control-Request-Method", "POST"},
      {"Access-Control-Request-Headers", "x-seaward-player,x-seaward-token,x-seaward-name"}};
  auto pre = board.client().Options(("/v1/daily/" + today + "/runs").c_str(), preflight);
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->status, 204);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "*");
  for (const char* h : {"X-Seaward-Player", "X-Seaward-Token", "X-Seaward-Name", "Content-Type"})
    EXPECT_NE(pre->get_header_value("Access-Control-Allow-Headers").find(h), std::string::npos)
        << h;
  EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
  auto got = board.client().Get(("/v1/daily/" + today + "/top").c_str(),
                                httplib::Headers{{"Origin", "http://game.example"}});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->get_header_value("Access-Control-Allow-Origin"), "*");

  // The token went to the board in its header only: not into the game's log or trace (nor any
  // other board save: they are no part of a run), nor into the board's log.
  const GameOutput stopped = board.Stop();
  EXPECT_NE(stopped.out.find("POST /v1/daily/" + today + "/runs 200"), std::string::npos)
      << stopped.out;
  EXPECT_NE(trace_.str().find("on the board at"), std::string::npos) << trace_.str();
  EXPECT_EQ(trace_.str().find("board."), std::string::npos) << trace_.str();
  for (const std::string& where : {Log(), trace_.str(), stopped.out, stopped.err}) {
    EXPECT_EQ(where.find(token), std::string::npos) << where;
    EXPECT_EQ(where.find(kToken), std::string::npos) << where;
  }
}

TEST_F(BoardClient, KeepsADiveWhileTheBoardIsDownAndSendsItOnceItIsUp) {
  const fs::path dir = TempDir("offline");
  replay_ = RecordDailyDive(dir);
  const std::string today = UtcToday();
  const int port = FreePort();  // nothing listens here yet
  Board::SetAddress("http://127.0.0.1:" + std::to_string(port));
  Board::SetOn(true);
  Board::SubmitEndedDive(today);
  // Several tries fail; the dive waits in the saves.
  ASSERT_TRUE(PollUntil([&] { return Log().find("waits to be sent") != std::string::npos; }));
  for (int i = 0; i < 30; ++i) {
    Board::Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Board::Standing(today).state, State::Queued);
  EXPECT_EQ(sw::Prefs::GetString("board.run.0"), replay_);
  EXPECT_EQ(Json::parse(sw::Prefs::GetString("board.queue")),
            Json::parse("[{\"slot\":0,\"day\":\"" + today + "\"}]"));

  // The game closes and starts again later, with the board up: the dive goes at once.
  Board::Forget();
  Board::SetRetry(60, 60);  // a retry's wait would not come within the test
  replay_.clear();          // this start ended no dive of its own
  RealBoard board(dir, port);
  ASSERT_TRUE(PollUntil([&] {
    const State s = Board::Standing(today).state;
    return s == State::Accepted || s == State::Refused;
  })) << Log();
  const BoardStanding s = Board::Standing(today);
  EXPECT_EQ(s.state, State::Accepted) << s.reason;
  EXPECT_EQ(s.height, RecordedBest(ReadFile(dir / "dive.replay")));
  EXPECT_EQ(sw::Prefs::GetString("board.queue"), "[]");
  auto top = board.client().Get(("/v1/daily/" + today + "/top").c_str());
  ASSERT_TRUE(top);
  EXPECT_EQ(Json::parse(top->body)["players"], 1);
}

// A stand-in board on the loopback that answers each submission with the next status of a
// list, and keeps what it was sent.
class StandInBoard {
 public:
  explicit StandInBoard(std::vector<std::pair<int, std::string>> answers)
      : answers_(std::move(answers)) {
    server_.Post(
        R"(/v1/daily/([0-9-]+)/runs)", [this](const httplib::Request& q, httplib::Response& s) {
          std::lock_guard<std::mutex> lock(m_);
          received_.push_back(q);
          const auto& [status, body] = answers_[std::min(received_.size(), answers_.size()) - 1];
          s.status = status;
          s.set_content(body, "application/json");
        });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~StandInBoard() {
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stop();
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<httplib::Request> Received() {
    std::lock_guard<std::mutex> lock(m_);
    return received_;
  }

 private:
  std::vector<std::pair<int, std::string>> answers_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex m_;
  std::vector<httplib::Request> received_;
};

TEST_F(BoardClient, AnswersThatMeanTryLaterKeepTheDiveAndRefusalsDropIt) {
  const std::string day = "2027-01-03";
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> answers;
    State ends;
    size_t sends;  // how many times the dive went out
    std::string says;
  };
  const std::string accepted =
      R"({"accepted":true,"height":120,"rank":12,"best":150,"players":340})";
  const Case cases[] = {
      {"accepted at once", {{200, accepted}}, State::Accepted, 1, ""},
      {"a board in trouble, then accepted",
       {{503, "{}"}, {500, "oops"}, {200, accepted}},
       State::Accepted,
       3,
       ""},
      {"too many at once, then accepted",
       {{429, R"({"accepted":false,"reason":"too many"})"}, {200, accepted}},
       State::Accepted,
       2,
       ""},
      {"refused as a forgery",
       {{422, R"({"accepted":false,"reason":"the replay went differently: frame 9"})"}},
       State::Refused,
       1,
       "the replay went differently: frame 9"},
      {"refused as damaged, with no reason given",
       {{400, "not json"}},
       State::Refused,
       1,
       "the board answered 400"},
      {"another player's token",
       {{403, R"({"accepted":false,"reason":"not yours"})"}},
       State::Refused,
       1,
       "not yours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sw::Prefs::ResetToMemory();
    Board::Forget();
    StandInBoard stand(c.answers);
    Board::SetAddress(stand.Url());
    Board::SetOn(true);
    replay_ = std::string("{\"a replay\":1}\n") + c.what;
    Board::SubmitEndedDive(day);
    ASSERT_TRUE(PollUntil([&] {
      const State s = Board::Standing(day).state;
      return s == State::Accepted || s == State::Refused;
    })) << Log();
    const BoardStanding s = Board::Standing(day);
    EXPECT_EQ(s.state, c.ends);
    EXPECT_EQ(s.reason, c.says);
    if (c.ends == State::Accepted) {
      EXPECT_EQ(s.rank, 12);
      EXPECT_EQ(s.of, 340);
      EXPECT_EQ(s.height, 120);
      EXPECT_EQ(s.best, 150);
    }
    EXPECT_EQ(sw::Prefs::GetString("board.queue"), "[]");
    const std::vector<httplib::Request> got = stand.Received();
    ASSERT_EQ(got.size(), c.sends);
    // Every try is the same dive with the same player behind it.
    for (const httplib::Request& q : got) {
      EXPECT_EQ(q.path, "/v1/daily/" + day + "/runs");
      EXPECT_EQ(q.body, replay_);
      EXPECT_EQ(q.get_header_value("X-Seaward-Player"), sw::Prefs::GetString("board.id"));
      EXPECT_EQ(q.get_header_value("X-Seaward-Token"), sw::Prefs::GetString("board.token"));
      EXPECT_TRUE(board::Service::ValidName(q.get_header_value("X-Seaward-Name")))
          << q.get_header_value("X-Seaward-Name");
    }
  }
  // Two players' randomness never meets: a fresh save makes another id and token.
  const std::string id = sw::Prefs::GetString("board.id");
  sw::Prefs::ResetToMemory();
  StandInBoard again({{200, accepted}});
  Board::SetAddress(again.Url());
  Board::SetOn(true);
  Board::SubmitEndedDive(day);
  ASSERT_TRUE(PollUntil([&] { return Board::Standing(day).state == State::Accepted; }));
  EXPECT_NE(sw::Prefs::GetString("board.id"), id);
  EXPECT_EQ(Log().find(sw::Prefs::GetString("board.token")), std::string::npos);
}

TEST(BoardNames, TheGameTakesTheNamesTheBoardTakes) {
  struct Name {
    const char* name;
    bool valid;
  };
  const Name names[] = {
      {"Ann", true},
      {"Ann-Marie_2.0", true},
      {"Zoë", true},
      {"Ελένη", true},
      {"Дмитрий", true},
      {"さくら", true},
      {"小明", true},
      {"지민", true},
      {"sixteen letters!", false},  // "!" is no letter
      {"abcdefghijklmnop", true},
      {"abcdefghijklmnopq", false},  // seventeen
      {"", false},
      {"   ", false},
      {" Ann", false},
      {"Ann ", false},
      {"Ann\tB", false},
      {"A\xe2\x80\x8b"
       "B",
       false},              // an invisible space
      {"\xff\xfe", false},  // not UTF-8
      {"A\xc3", false},     // cut in a character
      {"\xc0\xc1", false},  // an overlong encoding
      {"Ann😀", false},
  };
  for (const Name& n : names) {
    EXPECT_EQ(Board::ValidName(n.name), n.valid) << n.name;
    EXPECT_EQ(board::Service::ValidName(n.name), n.valid) << n.name;
  }
  sw::Prefs::ResetToMemory();
  EXPECT_FALSE(Board::SetName("Ann "));
  EXPECT_EQ(Board::Name(), "");
  EXPECT_TRUE(Board::SetName("Ann"));
  EXPECT_EQ(Board::Name(), "Ann");
}

TEST(BoardAddress, OnlyAWindowTakesAnHttpBoard) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // "" when taken
  };
  const Case cases[] = {
      {{"--board", "http://127.0.0.1:8787"}, ""},
      {{"--board", "https://board.example/seaward/"}, ""},
      {{"--board", "ftp://board.example"}, "bad --board"},
      {{"--board", "http://"}, "bad --board"},
      {{"--board", "http://board.example/?x=1"}, "bad --board"},
      {{"--board", "http://user@board.example"}, "bad --board"},
      {{"--board"}, "--board needs a value"},
      {{"--headless", "--board", "http://127.0.0.1:8787"}, "a headless run never talks"},
  };
  for (const Case& c : cases) {
    seaward::Options o;
    std::string err;
    const bool ok = seaward::ParseOptions(c.args, o, &err);
    EXPECT_EQ(ok, c.error.empty()) << c.args.back() << ": " << err;
    if (!c.error.empty()) {
      EXPECT_NE(err.find(c.error), std::string::npos) << err;
    }
  }
  std::string origin, rest;
  ASSERT_TRUE(sw::SplitUrl("https://board.example:8443/a/v1/top?limit=3#x", origin, rest));
  EXPECT_EQ(origin, "https://board.example:8443");
  EXPECT_EQ(rest, "/a/v1/top?limit=3");
  ASSERT_TRUE(sw::SplitUrl("http://board.example?limit=3", origin, rest));
  EXPECT_EQ(rest, "/?limit=3");
}

TEST(BoardAddress, WithoutABoardNothingIsAskedAndEveryAnswerSaysSo) {
  sw::Prefs::ResetToMemory();
  Board::SetAddress("");
  Board::Forget();
  EXPECT_FALSE(Board::Available());
  Board::SetOn(true);
  Board::SubmitEndedDive("2027-01-03");
  std::string topError, ghostWhy;
  Board::FetchTop("2027-01-03", 10, [&](const game::BoardTop& t) { topError = t.error; });
  Board::FetchGhost("2027-01-03", 1,
                    [&](bool, const std::string&, const std::string& why) { ghostWhy = why; });
  EXPECT_EQ(topError, "");  // not inside the call
  Board::Poll();
  EXPECT_EQ(topError, "no board");
  EXPECT_EQ(ghostWhy, "no board");
  EXPECT_EQ(Board::Standing("2027-01-03").state, State::None);
  EXPECT_FALSE(sw::Prefs::HasKey("board.queue"));
  Board::SetOn(false);
}

}  // namespace
