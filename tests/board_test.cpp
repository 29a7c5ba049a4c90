// The daily board: its stores (SQLite and a real PostgreSQL), and its rules for what it takes,
// with a verifier that says what the test wants.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/service.h"
#include "board/store.h"
#include "pg_cluster.h"

namespace {

using board::Request;
using board::Response;
using board::Verdict;
using nlohmann::json;

// These days hang on kNoon, where the service's clock starts: with it yesterday is still taken,
// while 2027-01-01 and 2027-01-04 are refused.
const std::string kToday = "2027-01-03", kYesterday = "2027-01-02";
const double kNoon = 1798977600;  // 2027-01-03 12:00 UTC

// Pads the number on the left with 'a' to 32 characters: Id(12) is thirty 'a' and then "12".
std::string Id(int n) {
  std::string s = std::to_string(n);
  return std::string(32 - s.size(), 'a') + s;
}
const std::string kToken(64, 'b'), kOtherToken(64, 'c');

// Says of every replay what `next` holds; a replay "wait" holds until released.
struct FakeVerifier : board::Verifier {
  // Accepts by default, for kToday. Tests assign this without taking the mutex, so they must do it
  // while no Verify is running on another thread.
  Verdict next{Verdict::kAccepted, "", kToday, 100, 600};
  std::mutex m;
  std::condition_variable cv;
  bool release = false, waiting = false;
  Verdict Verify(const std::string& replay) override {
    std::unique_lock<std::mutex> lock(m);
    if (replay == "wait") {
      // Tells the test that this thread is inside Verify before it blocks. The wait gives up the
      // mutex, which lets the test take it to set release.
      waiting = true;
      cv.notify_all();
      cv.wait(lock, [this] { return release; });
    }
    Verdict v = next;
    // Lets a test choose the height through the body: "height 120" skips the seven characters of
    // the prefix and reads 120. The change is made to a copy, so next keeps its own height.
    if (replay.rfind("height ", 0) == 0) v.height = std::stoi(replay.substr(7));
    return v;
  }
};

std::string TempFile(const char* name) {
  const auto p = std::filesystem::temp_directory_path() /
                 (std::string(name) + "-" + std::to_string(getpid()) + ".sqlite");
  // Clears what an earlier process with the same id may have left, write-ahead log included, so
  // the store starts empty. Calling this again with the same name deletes the file, so a test that
  // reopens a store has to keep the path.
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-wal");
  return p.string();
}

Request Post(const std::string& day, const std::string& body, const std::string& id = Id(1),
             const std::string& token = kToken, const std::string& name = "Ann",
             const std::string& address = "10.0.0.1") {
  Request r;
  r.method = "POST";
  r.path = "/v1/daily/" + day + "/runs";
  r.headers = {{"x-seaward-player", id}, {"x-seaward-token", token}, {"x-seaward-name", name}};
  r.body = body;
  r.address = address;
  return r;
}
Request Get(const std::string& path, std::map<std::string, std::string> query = {}) {
  Request r;
  r.method = "GET";
  r.path = path;
  r.query = std::move(query);
  return r;
}

// The store under test: SQLite in a file, or the test's own PostgreSQL.
std::unique_ptr<board::Store> OpenKind(const std::string& kind, std::string* why) {
  std::string err;
  if (kind == "sqlite") return board::OpenSqliteStore(TempFile("board"), &err);
  // Started at the first call that asks for PostgreSQL, so the SQLite cases do not need it. Its
  // rows outlive each case, which is why the cases use different days there.
  static seaward::test::PgCluster pg;  // one cluster for the whole program, stopped at its exit
  if (pg.url.empty()) {
    *why = pg.why;
    return nullptr;
  }
  auto s = board::OpenPostgresStore(pg.url, &err);
  if (!s) {
    *why = err;
    return nullptr;
  }
  return s;
}

class BoardStore : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string why;
    store = OpenKind(GetParam(), &why);
    if (!store) {
      // A machine without PostgreSQL skips those cases unless Required() says they must run; a
      // SQLite store that does not open is a failure. Either way the test's body is not run.
      if (GetParam() == "postgres" && !seaward::test::PgCluster::Required())
        GTEST_SKIP() << "PostgreSQL: " << why;
      FAIL() << why;
    }
  }
  std::unique_ptr<board::Store> store;
};

TEST_P(BoardStore, KeepsEachPlayersBestAndRanksByHeightThenByWhoCameFirst) {
  // A day of its own, so that the PostgreSQL shared by the cases starts empty for it.
  const std::string day = GetParam() == "sqlite" ? kToday : "2027-02-0" + std::to_string(1);
  std::string err;
  for (int p = 1; p <= 4; ++p)
    ASSERT_TRUE(store->PutPlayer({Id(p), "P" + std::to_string(p), "salt", "hash"}, &err)) << err;
  struct Step {
    int player, height;
    bool improved;
    int rank, players;
  };
  // Player 1 sends 90 after 100: the 100 stays, and behind player 2's 150 it ranks 2 of 2. The 200
  // then takes player 1 back to the top. The last step repeats player 2's 150 and must leave its
  // first time in place, or player 3's equal run would move ahead.
  const Step steps[] = {
      {1, 100, true, 1, 1}, {2, 150, true, 1, 2}, {1, 90, false, 2, 2},
      {3, 150, true, 2, 3},  // as high as player 2, later: behind
      {1, 200, true, 1, 3}, {4, 10, true, 4, 4},  {2, 150, false, 2, 4},  // a tie is no gain
  };
  // Grows by one a step, so equal heights have an order: player 2 reaches 150 at 1001 and player 3
  // at 1003.
  long long at = 1000;
  for (const Step& s : steps) {
    board::Kept k;
    // The replay's text carries the height, so ReplayAt further down shows which of a player's
    // runs was kept.
    ASSERT_TRUE(store->Submit(day, Id(s.player), s.height, 60, "replay " + std::to_string(s.height),
                              at++, k, &err))
        << err;
    EXPECT_EQ(k.improved, s.improved) << s.player << " " << s.height;
    EXPECT_EQ(k.rank, s.rank) << s.player << " " << s.height;
    EXPECT_EQ(k.players, s.players);
  }
  const std::vector<board::RankedRun> top = store->Top(day, 10);
  ASSERT_EQ(top.size(), 4u);
  const std::pair<int, int> order[] = {{1, 200}, {2, 150}, {3, 150}, {4, 10}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(top[i].rank, int(i) + 1);
    EXPECT_EQ(top[i].player, Id(order[i].first));
    EXPECT_EQ(top[i].height, order[i].second);
  }
  EXPECT_EQ(store->Top(day, 2).size(), 2u);
  EXPECT_EQ(store->PlayerBest(day, Id(3))->rank, 3);
  EXPECT_FALSE(store->PlayerBest(day, Id(9)));
  EXPECT_EQ(store->ReplayAt(day, 1), "replay 200");
  EXPECT_FALSE(store->ReplayAt(day, 5));
  EXPECT_FALSE(store->ReplayAt(day, 0));
  EXPECT_EQ(store->Players(kYesterday), 0);
  // A player's name changes; the token it was made with never does.
  ASSERT_TRUE(store->PutPlayer({Id(1), "Renamed", "other", "other"}, &err));
  EXPECT_EQ(store->FindPlayer(Id(1))->name, "Renamed");
  EXPECT_EQ(store->FindPlayer(Id(1))->tokenHash, "hash");
  EXPECT_TRUE(store->Healthy());
}

TEST_P(BoardStore, TakesTextAsDataNeverAsSql) {
  // Not the day of the ranking test: on the shared PostgreSQL its runs would stand above this
  // height of 5, and rank 1 would be one of them.
  const std::string day = GetParam() == "sqlite" ? kToday : "2027-02-02";
  std::string err;
  const std::string evil = "x'); DROP TABLE runs; --";
  ASSERT_TRUE(store->PutPlayer({Id(7), evil, evil, evil}, &err)) << err;
  board::Kept k;
  // The length is given because the text begins with a zero byte, where a plain C string would
  // end: 1 + 6 + 1 is 8 bytes. The last, 0xff, cannot occur in UTF-8, so the replay has to be kept
  // as bytes.
  ASSERT_TRUE(store->Submit(day, Id(7), 5, 1, std::string("\0binary\xff", 8), 1, k, &err)) << err;
  EXPECT_EQ(store->FindPlayer(Id(7))->name, evil);
  EXPECT_EQ(store->ReplayAt(day, 1), std::string("\0binary\xff", 8));
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardStore, ::testing::Values("sqlite", "postgres"),
                         [](const auto& i) { return i.param; });

TEST(BoardStore, ASqliteBoardReopenedHasEveryRunItAnsweredFor) {
  const std::string file = TempFile("board-reopen");
  std::string err;
  {
    // The inner block ends this store's life before the second one opens, so what the second finds
    // came through the file. TempFile is called once, above, as another call would delete it.
    auto s = board::OpenSqliteStore(file, &err);
    ASSERT_TRUE(s) << err;
    ASSERT_TRUE(s->PutPlayer({Id(1), "Ann", "s", "h"}, &err));
    board::Kept k;
    ASSERT_TRUE(s->Submit(kToday, Id(1), 42, 1, "r", 1, k, &err));
  }
  auto s = board::OpenSqliteStore(file, &err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->PlayerBest(kToday, Id(1))->height, 42);
  EXPECT_FALSE(board::OpenStore("mysql://x", &err));
  EXPECT_NE(err.find("sqlite:PATH"), std::string::npos);
}

class BoardService : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    store = board::OpenSqliteStore(TempFile("board-service"), &err);
    ASSERT_TRUE(store) << err;
    service = std::make_unique<board::Service>(*store, verifier, board::Limits{},
                                               [this] { return now.load(); });
  }
  json Body(const Response& r) { return json::parse(r.body); }

  // The order matters: members are destroyed last to first, so the service goes before the clock,
  // verifier and store it was built on.
  std::unique_ptr<board::Store> store;
  FakeVerifier verifier;
  std::atomic<double> now{kNoon};
  std::unique_ptr<board::Service> service;
};

TEST_F(BoardService, AnAcceptedRunIsStoredAndRankedAndShown) {
  Response r = service->Handle(Post(kToday, "height 120"));
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(Body(r),
            json::parse(R"({"accepted":true,"height":120,"rank":1,"best":120,"players":1})"));
  r = service->Handle(Post(kToday, "height 300", Id(2), kOtherToken, "李雷"));
  EXPECT_EQ(Body(r)["rank"], 1);
  r = service->Handle(Get("/v1/daily/" + kToday + "/top", {{"limit", "5"}}));
  EXPECT_EQ(Body(r)["runs"], json::parse(R"([{"rank":1,"name":"李雷","height":300},
                                             {"rank":2,"name":"Ann","height":120}])"));
  r = service->Handle(Get("/v1/daily/" + kToday + "/players/" + Id(1)));
  EXPECT_EQ(Body(r)["rank"], 2);
  EXPECT_EQ(Body(r)["players"], 2);
  r = service->Handle(Get("/v1/daily/" + kToday + "/runs/1/replay"));
  EXPECT_EQ(r.body, "height 300");
  EXPECT_EQ(service->Handle(Get("/v1/health")).status, 200);
  // Yesterday's day is still open; the day before is not.
  verifier.next.day = kYesterday;
  // The verdict's day has to match the day in the path, so next.day was changed first.
  EXPECT_EQ(service->Handle(Post(kYesterday, "height 5")).status, 200);
}

TEST_F(BoardService, RefusesWhatItCannotProveAndStoresNothingThen) {
  struct Case {
    const char* what;
    Request request;
    Verdict::Kind verdict;
    std::string verdictDay;
    int status;
    const char* says;
  };
  const std::string big(board::Limits{}.maxBody + 1, 'x');
  const Case cases[] = {
      {"a run the replay does not reach", Post(kToday, "r"), Verdict::kRefused, kToday, 422,
       "went differently"},
      {"a damaged replay", Post(kToday, "r"), Verdict::kDamaged, kToday, 400, "truncated"},
      {"another day's replay", Post(kToday, "r"), Verdict::kAccepted, kYesterday, 422,
       "of 2027-01-02, not of 2027-01-03"},
      {"not a daily dive", Post(kToday, "r"), Verdict::kAccepted, "", 422, "not a daily dive"},
      {"a day the board no longer takes", Post("2027-01-01", "r"), Verdict::kAccepted, "2027-01-01",
       422, "only"},
      {"a day still to come", Post("2027-01-04", "r"), Verdict::kAccepted, "2027-01-04", 422,
       "only"},
      {"too large", Post(kToday, big), Verdict::kAccepted, kToday, 413, "larger"},
      {"no player", Post(kToday, "r", ""), Verdict::kAccepted, kToday, 400, "X-Seaward-Player"},
      {"a short token", Post(kToday, "r", Id(1), "abc"), Verdict::kAccepted, kToday, 400,
       "X-Seaward-Token"},
      {"a name with markup", Post(kToday, "r", Id(1), kToken, "<b>x</b>"), Verdict::kAccepted,
       kToday, 400, "X-Seaward-Name"},
      {"a verifier that failed", Post(kToday, "r"), Verdict::kFailed, kToday, 503, "failed"},
  };
  for (const Case& c : cases) {
    // Refused and damaged runs carry the verifier's own words, which must reach the client. The
    // other kinds carry none, so the text expected for them, "failed" included, is the service's.
    verifier.next = {c.verdict,
                     c.verdict == Verdict::kRefused   ? "the replay went differently"
                     : c.verdict == Verdict::kDamaged ? "truncated: no end line"
                                                      : "",
                     c.verdictDay, 500, 60};
    const Response r = service->Handle(c.request);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    const json j = json::parse(r.body);
    EXPECT_EQ(j["accepted"], false) << c.what;
    EXPECT_NE(j["reason"].get<std::string>().find(c.says), std::string::npos)
        << c.what << ": " << r.body;
  }
  // One store serves the whole table, so a run kept by any case would show here. The player too
  // must not be written before the run is accepted.
  EXPECT_EQ(store->Players(kToday), 0);
  EXPECT_FALSE(store->FindPlayer(Id(1)));
}

TEST_F(BoardService, AnotherTokenCannotSubmitAsAPlayer) {
  ASSERT_EQ(service->Handle(Post(kToday, "height 50")).status, 200);
  // The first accepted run ties the id to its token. 900 would beat 50 and the name differs, so a
  // write of either would be seen below.
  const Response r = service->Handle(Post(kToday, "height 900", Id(1), kOtherToken, "Mallory"));
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(store->PlayerBest(kToday, Id(1))->height, 50);
  EXPECT_EQ(store->FindPlayer(Id(1))->name, "Ann");
  // The token itself is never kept.
  EXPECT_EQ(store->FindPlayer(Id(1))->tokenHash.find(kToken), std::string::npos);
  EXPECT_NE(store->FindPlayer(Id(1))->tokenHash, kToken);
}

TEST_F(BoardService, LimitsSubmissionsPerPlayerPerAddressAndOneVerificationAtATime) {
  const int perPlayer = board::Limits{}.perPlayerPerMinute;
  for (int i = 0; i < perPlayer; ++i)
    ASSERT_EQ(service->Handle(Post(kToday, "height 1")).status, 200) << i;
  EXPECT_EQ(service->Handle(Post(kToday, "height 1")).status, 429);
  now = now + 61;
  EXPECT_EQ(service->Handle(Post(kToday, "height 1")).status, 200);

  // Many players from one address.
  int refused = 0;
  // A new id each time keeps the per-player limit out of it, and a new address leaves out the runs
  // above. Three more than the limit must give exactly three refusals.
  for (int p = 10; p < 10 + board::Limits{}.perAddressPerMinute + 3; ++p)
    refused +=
        service->Handle(Post(kToday, "height 1", Id(p), kToken, "P", "10.9.9.9")).status == 429;
  EXPECT_EQ(refused, 3);

  // A second run of a player whose first is being verified.
  std::thread first(
      [&] { service->Handle(Post(kToday, "wait", Id(99), kToken, "W", "10.1.1.1")); });
  {
    // Waits until the first run is inside Verify; without this the second could get there before
    // it and be accepted.
    std::unique_lock<std::mutex> lock(verifier.m);
    verifier.cv.wait(lock, [&] { return verifier.waiting; });
  }
  // Sent from another address, so the player is what the two have in common. A rate limit also
  // answers 429, which is why the text is checked too.
  const Response second =
      service->Handle(Post(kToday, "height 2", Id(99), kToken, "W", "10.1.1.2"));
  EXPECT_EQ(second.status, 429);
  EXPECT_NE(second.body.find("being verified"), std::string::npos);
  {
    std::lock_guard<std::mutex> lock(verifier.m);
    verifier.release = true;
  }
  verifier.cv.notify_all();
  first.join();
  EXPECT_EQ(service->Handle(Post(kToday, "height 2", Id(99), kToken, "W", "10.1.1.2")).status, 200);
}

TEST_F(BoardService, AnswersBadRequestsPlainly) {
  // 400 is for input that does not parse or is out of range, 404 for a request that finds nothing,
  // 405 for a known path with the wrong method. A limit of 0 or 101 is refused, not brought into
  // range.
  const std::pair<Request, int> cases[] = {
      {Get("/v1/daily/2027-13-01/top"), 400},
      {Get("/v1/daily/today/top"), 400},
      {Get("/v1/daily/" + kToday + "/top", {{"limit", "0"}}), 400},
      {Get("/v1/daily/" + kToday + "/top", {{"limit", "101"}}), 400},
      {Get("/v1/daily/" + kToday + "/top", {{"limit", "-1"}}), 400},
      {Get("/v1/daily/" + kToday + "/players/" + Id(5)), 404},
      {Get("/v1/daily/" + kToday + "/players/..%2f"), 400},
      {Get("/v1/daily/" + kToday + "/runs/abc/replay"), 400},
      {Get("/v1/daily/" + kToday + "/runs/3/replay"), 404},
      {Get("/v1/daily/" + kToday + "/runs"), 405},
      {Get("/v2/health"), 404},
      {Get("/"), 404},
  };
  for (const auto& [request, status] : cases)
    EXPECT_EQ(service->Handle(request).status, status) << request.path;
}

TEST(BoardNames, LettersOfAnyScriptDigitsAndAFewMarks) {
  // A space may stand inside a name but not at its ends. The last two rows fix the length: 16
  // letters pass, 17 do not.
  const std::pair<const char*, bool> cases[] = {
      {"Ann", true},
      {"李雷", true},
      {"Zoë-2_x.y", true},
      {"a b", true},
      {"", false},
      {" ", false},
      {" Ann", false},
      {"Ann ", false},
      {"<script>", false},
      {"a\nb", false},
      {"Ann\xe2\x80\x8b", false},  // zero width
      {"\xff\xfe", false},
      {"\xc0\xaf", false},  // overlong
      {"abcdefghijklmnop", true},
      {"abcdefghijklmnopq", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(board::Service::ValidName(name), ok) << name;
  EXPECT_EQ(board::Service::DayOf(kNoon), kToday);
  // Twelve hours after noon is midnight exactly, which already belongs to the new day.
  EXPECT_EQ(board::Service::DayOf(kNoon + 12 * 3600), "2027-01-04");
}

}  // namespace
