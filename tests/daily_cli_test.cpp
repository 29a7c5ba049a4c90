// The daily dive from outside: `--daily` under clocks of every time zone at one instant, a dive
// begun before midnight and ended after it, its replay, and the ghost that changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run_game.h"

namespace {

using seaward::test::Events;
using seaward::test::Json;
using seaward::test::ParseTrace;
using seaward::test::ReadFile;
using seaward::test::RunGame;
using seaward::test::TempDir;
using seaward::test::WriteFile;
namespace fs = std::filesystem;

const char* kFakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// Every bird of a dump, by its place.
std::vector<std::string> BirdsIn(const fs::path& dump) {
  std::vector<std::string> out;
  const Json j = Json::parse(ReadFile(dump), nullptr, false);
  if (!j.is_array()) return out;
  for (const Json& o : j)
    if (o.value("path", "").rfind("Bird", 0) == 0 && o.contains("position"))
      out.push_back(o["path"].get<std::string>() + " " + o["position"].dump());
  return out;
}

// Jumps every 200 frames from `from`, straight down: a player who never steers.
std::string Jumps(int from, int count) {
  std::string s;
  for (int i = 0, f = from; i < count; ++i, f += 200)
    s += std::to_string(f) + " down 540 900\n" + std::to_string(f + 20) + " up\n";
  return s;
}

std::string Saved(const fs::path& data, const std::string& key) {
  auto r = RunGame({"prefs", "get", key, "--data-dir", data.string()});
  return r.out.substr(0, r.out.find_last_not_of("\n") + 1);
}

TEST(DailyCommandLine, TodaysTowerIsTheSameInEveryTimeZoneAtOneInstant) {
  if (!fs::exists(kFakeTime)) GTEST_SKIP() << "faketime is not installed (tools/deps.sh test)";
  // 12:00 UTC on 3 January: the wall clocks of Kiritimati and Pago Pago are a day apart.
  struct Zone {
    const char* tz;
    const char* wall;
  } zones[] = {{"UTC", "2027-01-03 12:00:00"},
               {"Pacific/Kiritimati", "2027-01-04 02:00:00"},
               {"Pacific/Pago_Pago", "2027-01-03 01:00:00"}};
  std::vector<std::string> first;
  for (const Zone& z : zones) {
    const fs::path dir = TempDir(z.tz[0] == 'U' ? "utc" : z.tz + 8);
    WriteFile(dir / "in.txt", Jumps(60, 4));  // a few dives: the tower grows its first rows
    const auto r = RunGame({"--headless", "--daily", "--data-dir", (dir / "data").string(),
                            "--input", (dir / "in.txt").string(), "--frames", "901", "--trace",
                            (dir / "t.jsonl").string(), "--dump", (dir / "d.json@900").string()},
                           {std::string("LD_PRELOAD=") + kFakeTime,
                            std::string("FAKETIME=@") + z.wall, std::string("TZ=") + z.tz,
                            // Under AddressSanitizer the preloaded clock comes before its
                            // runtime, which it would otherwise refuse.
                            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string day;
    for (const Json& s : Events(ParseTrace(ReadFile(dir / "t.jsonl")), "save"))
      if (s.value("key", "") == "dailyLast") day = s.value("value", "");
    EXPECT_EQ(day, "2027-01-03") << z.tz;
    const auto birds = BirdsIn(dir / "d.json");
    if (first.empty()) {
      first = birds;
      ASSERT_FALSE(first.empty()) << "no birds in the dump";
    }
    EXPECT_EQ(birds, first) << z.tz;
  }
}

TEST(DailyCommandLine, ADiveAcrossMidnightKeepsItsDayAndItsReplayChecksOut) {
  const fs::path dir = TempDir("midnight");
  // From home's daily button at 23:59:31 UTC; the last heart goes some 50 s later.
  WriteFile(dir / "in.txt", "100 click Canvas/Daily\n" + Jumps(240, 40));
  const auto run =
      RunGame({"--headless", "--clock", "2027-01-03 23:59:30", "--scene", "HOME", "--data-dir",
               (dir / "data").string(), "--input", (dir / "in.txt").string(), "--frames", "5000",
               "--record", (dir / "r.replay").string(), "--trace", (dir / "t.jsonl").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto trace = ParseTrace(ReadFile(dir / "t.jsonl"));
  double endedAt = 0;
  for (const Json& s : Events(trace, "save"))
    if (s.value("key", "") == "dailyBest") endedAt = s.value("t", 0.0);
  ASSERT_GT(endedAt, 30.0) << "the dive ended before midnight";
  EXPECT_EQ(Saved(dir / "data", "dailyDate"), "2027-01-03");
  EXPECT_EQ(Saved(dir / "data", "dailyLast"), "2027-01-03");

  const auto replay = RunGame({"--headless", "--replay", (dir / "r.replay").string()});
  EXPECT_EQ(replay.status, 0) << replay.err;
}

TEST(DailyCommandLine, TheGhostChangesNoTraceAndADailyReplayNamesItsDay) {
  const fs::path dir = TempDir("ghost");
  // The day's first dive: it sets the best, and its path is the day's ghost.
  WriteFile(dir / "a.txt", Jumps(60, 40));
  auto a = RunGame({"--headless", "--daily", "2027-01-03", "--data-dir", (dir / "on").string(),
                    "--input", (dir / "a.txt").string(), "--frames", "6000"});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_NE(Saved(dir / "on", "dailyGhost").find("2027-01-03|"), std::string::npos);
  fs::copy(dir / "on", dir / "off", fs::copy_options::recursive);
  ASSERT_EQ(RunGame({"prefs", "set", "ghost", "0", "--data-dir", (dir / "off").string()}).status,
            0);

  // Another player dives beside the ghost, then without it: the same trace, frame by frame.
  WriteFile(dir / "b.txt", Jumps(40, 12));
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path data = dir / (i == 0 ? "on" : "off");
    const fs::path t = dir / (i == 0 ? "on.jsonl" : "off.jsonl");
    const auto b = RunGame({"--headless", "--daily", "2027-01-03", "--data-dir", data.string(),
                            "--input", (dir / "b.txt").string(), "--frames", "2400", "--trace",
                            t.string(), "--trace-frames", "--record",
                            (dir / ("b" + std::to_string(i) + ".replay")).string()});
    ASSERT_EQ(b.status, 0) << b.err;
    traces[i] = ReadFile(t);
  }
  EXPECT_GT(traces[0].size(), 100000u);
  EXPECT_TRUE(traces[0] == traces[1]) << "the ghost changed the run";
  const Json header =
      Json::parse(ReadFile(dir / "b0.replay").substr(0, ReadFile(dir / "b0.replay").find('\n')));
  EXPECT_EQ(header.value("daily", ""), "2027-01-03");
}

TEST(DailyCommandLine, ABadDayIsRefused) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--headless", "--daily", "2027-02-30x"},
        std::vector<std::string>{"--headless", "--daily", "3 Jan"},
        std::vector<std::string>{"bot", "--daily", "yesterday"},
        std::vector<std::string>{"--headless", "--clock", "noon"}}) {
    const auto r = RunGame(args);
    EXPECT_EQ(r.status, 2) << r.command;
    EXPECT_NE(r.err.find("bad --"), std::string::npos) << r.command << ": " << r.err;
  }
}

}  // namespace
