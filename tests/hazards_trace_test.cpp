// The hazards as a headless run shows them: the crossing lines of the schedule in the trace,
// the same tower for the same seed, twins and pickups in the dump, and the divers of tier 5
// coming down on a falling character and leaving by themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/balance_before_tuning.h"
#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using seaward::test::Events;
using seaward::test::ReadFile;
using seaward::test::TempDir;

// A headless run of the gameplay scene from 20 segments up; its trace and the dump named.
struct GameRun {
  int status = -1;
  std::vector<json> trace;
  std::string dump, err;
};

GameRun Gameplay(const std::string& tag, const std::vector<std::string>& extra) {
  const fs::path dir = TempDir(tag);
  std::vector<std::string> args{"--headless", "--scene", "GAMEPLAY", "--data-dir",
                                (dir / "data").string()};
  // The balance from before the first-minute tuning (docs/balance.md): the expectations below
  // were worked out on that column.
  const std::vector<std::string> pinned = seaward::test::BalanceBeforeTuningArgs();
  args.insert(args.end(), pinned.begin(), pinned.end());
  args.insert(args.end(), {"--set", "Manager.ForceStartingJumpTo=20", "--trace",
                           (dir / "trace").string(), "--dump", (dir / "dump").string() + "@60"});
  args.insert(args.end(), extra.begin(), extra.end());
  const seaward::test::GameOutput o =
      seaward::test::RunGame(args, {"SEAWARD_SCENES=" + seaward::test::SourceDir() + "/scenes"});
  GameRun r;
  r.status = o.status;
  r.trace = seaward::test::ParseTrace(ReadFile(dir / "trace"));
  r.dump = ReadFile(dir / "dump");
  r.err = o.err;
  return r;
}

const std::map<std::string, int> kCrossing = {
    {"RANDOM", 0}, {"FULL", 1}, {"SIDE", 2}, {"MID", 3}, {"EDGE", 4}};

std::vector<std::string> CrossingLines(const GameRun& r) {
  std::vector<std::string> out;
  for (const json& e : Events(r.trace, "log"))
    if (kCrossing.count(e["text"].get<std::string>())) out.push_back(e["text"]);
  return out;
}

// The birds of a dump in the order they were made, with their own fields and place.
std::vector<json> Birds(const json& dump) {
  std::vector<json> out;
  for (const json& o : dump)
    for (const json& c : o["components"])
      if (c.value("component", "") == "Enemy") {
        json b = c;
        b["position"] = o["position"];
        out.push_back(b);
      }
  return out;
}

int Objects(const json& dump, const std::string& path) {
  int n = 0;
  for (const json& o : dump) n += o["path"] == path;
  return n;
}

TEST(HazardTrace, TheScheduleIsInTheTraceAndRepeatsForTheSameSeed) {
  const GameRun a = Gameplay("a", {"--seed", "7", "--frames", "61"}),
                b = Gameplay("b", {"--seed", "7", "--frames", "61"});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  const std::vector<std::string> lines = CrossingLines(a);
  EXPECT_EQ(lines, CrossingLines(b));
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 5u)
      << "every pattern turns up in a 20-segment tower";
  // Every bird, its pattern, heading, speed and place, the same in both runs.
  ASSERT_FALSE(a.dump.empty());
  EXPECT_EQ(a.dump, b.dump);

  // One line per scheduled bird, in the order the birds were placed; twins are not scheduled.
  const json dump = json::parse(a.dump);
  std::vector<int> scheduled;
  int twins = 0;
  for (const json& bird : Birds(dump)) {
    if (bird["isMirror"])
      ++twins;
    else
      scheduled.push_back(bird["cross"]);
  }
  ASSERT_EQ(scheduled.size(), lines.size());
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(scheduled[i], kCrossing.at(lines[i])) << "bird " << i;
  EXPECT_GT(twins, 0);
  EXPECT_GT(Objects(dump, "Diamond"), 0);
  EXPECT_GT(Objects(dump, "PowerUp"), 0);
}

TEST(HazardTrace, AnotherSeedBuildsAnotherTower) {
  const GameRun a = Gameplay("seed7", {"--seed", "7", "--frames", "61"}),
                c = Gameplay("seed8", {"--seed", "8", "--frames", "61"});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_NE(a.dump, c.dump);
}

// Dive after dive from the top (the hazards pass through a character that cannot be hit): from
// tier 5 on, bombs and diving birds come down on the falling character and switch themselves off
// once past the edge or below the first screen.
TEST(HazardTrace, DiversComeDuringFallsAndLeaveByThemselves) {
  std::string script;
  for (int i = 0; i < 8; ++i)
    script +=
        std::to_string(100 + 800 * i) + " down 540 960\n" + std::to_string(104 + 800 * i) + " up\n";
  const fs::path file = TempDir("script") / "dives.txt";
  seaward::test::WriteFile(file, script);
  const GameRun r = Gameplay("dives", {"--seed", "7", "--frames", "6500", "--trace-frames", "--set",
                                       "Manager.invincibleMode=true", "--input", file.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<long long, std::string> state;
  for (const json& e : Events(r.trace, "frame")) state[e["frame"]] = e["state"];
  int sent = 0, off = 0;
  std::map<std::string, bool> onItsWay;
  for (const json& e : Events(r.trace, "diver")) {
    const std::string type = e["type"];
    if (e["event"] == "sent") {
      ++sent;
      EXPECT_EQ(state[e["frame"]], "falling") << e.dump();
      EXPECT_FALSE(onItsWay[type]) << "a diver on its way is moved, not sent again";
      onItsWay[type] = true;
    } else {
      ++off;
      EXPECT_TRUE(onItsWay[type]) << e.dump();
      onItsWay[type] = false;
      const float x = e["x"], y = e["y"];
      EXPECT_TRUE(y < -8 - 1 || std::abs(x) > 4 + 1) << e.dump();
    }
  }
  EXPECT_GE(sent, 2);
  EXPECT_GE(off, 1);
}

// With the scene's own gaps, a diver who stands on the ladder top and never dives is never hit:
// no bird crosses there, on the first ladder nor after a dive.
TEST(HazardTrace, NoBirdHitsADiverWaitingOnTheTop) {
  const std::string oneDive = "60 down 540 900\n90 up\n100 tap 880 900\n118 tap 880 900\n";
  for (const std::string& script : {std::string(), oneDive})
    for (int seed : {1, 4, 7, 11, 15, 20}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (script.empty() ? ", no dive" : ", one dive"));
      const fs::path dir = TempDir("idle-top");
      seaward::test::WriteFile(dir / "input", script);
      const seaward::test::GameOutput o = seaward::test::RunGame(
          {"--headless", "--scene", "GAMEPLAY", "--seed", std::to_string(seed), "--data-dir",
           (dir / "data").string(), "--input", (dir / "input").string(), "--frames", "1000",
           "--trace-frames", "--trace", (dir / "trace").string()},
          {"SEAWARD_SCENES=" + seaward::test::SourceDir() + "/scenes"});
      ASSERT_EQ(o.status, 0) << o.err;
      std::string state;
      for (const json& e : seaward::test::ParseTrace(ReadFile(dir / "trace"))) {
        if (e["ev"] == "frame") state = e["state"];
        if (e["ev"] == "player" && e["event"] == "OnDie" && state == "idle")
          ADD_FAILURE() << "hit standing on the top at frame " << e["frame"];
      }
    }
}

}  // namespace
