// Achievements earned through play, each one killed (SIGKILL) the moment it is earned: the badge
// is in the saves at the next start, its toast shows once (then, if the kill came before it),
// and it is never earned a second time.
#include "run/achievements.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_game.h"

namespace seaward::test {
namespace {

struct Case {
  const char* id;
  std::map<std::string, std::string> saves;  // written before the run
  std::vector<std::string> args;             // the run that earns it
  std::string input;                         // its player
};

// One dive off the ladder: crouch, release.
const std::string kDive = "60 down 540 960\n80 up\n";
// A tower of `segments` with nothing in the way of the water.
std::vector<std::string> Quiet(int segments) {
  return {"--scene", "GAMEPLAY",
          "--set",   "Manager.enemies=[]",
          "--set",   "Manager.divers=[]",
          "--set",   "Manager.invincibleMode=true",
          "--set",   "Manager.ForceStartingJumpTo=" + std::to_string(segments)};
}
// A tall tower whose birds cannot hurt, with pickups the diver cannot miss and a slow motion
// that lasts the whole dive.
std::vector<std::string> Pickups() {
  return {"--scene", "GAMEPLAY",
          "--set",   "Manager.ForceStartingJumpTo=40",
          "--set",   "Manager.invincibleMode=true",
          "--set",   "CircleCollider.radius=4",
          "--set",   "PowerUp.effectDuration=60"};
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"FirstSplash", {}, Quiet(1), kDive},
      {"Dives10", {{"Achievement", "9"}}, Quiet(1), kDive},
      {"Dives100", {{"Achievement", "99"}}, Quiet(1), kDive},
      {"Dives1000", {{"Achievement", "999"}}, Quiet(1), kDive},
      {"Height100", {}, Quiet(5), kDive},      // 85 m, then 102
      {"Height300", {}, Quiet(17), kDive},     // 289 m, then 306
      {"Height500", {}, Quiet(29), kDive},     // 493 m, then 510
      {"Untouched200", {}, Quiet(11), kDive},  // 187 m, then 204 with every heart
      // Six days in a row up to yesterday; today's daily dive makes the seventh.
      {"Streak7",
       {{"dailyStreak", "6"}, {"dailyLast", "2026-01-01"}},
       {"--daily", "2026-01-02", "--scene", "GAMEPLAY"},
       kDive},
      // Four divers owned, the fifth (one step back from the first) bought.
      {"AllDivers",
       {{"character1marina", "1"},
        {"character2captain", "1"},
        {"character3robo", "1"},
        {"diamonds", "30"}},
       {"--scene", "CHARACTERS"},
       "10 click Canvas/Previous\n90 click Canvas/Actions/Buy\n"},
      {"Diamonds1000", {{"gatherDiamonsd", "999"}}, Pickups(), kDive},
      {"SlowMoBirds", {}, Pickups(), kDive},
  };
  return cases;
}

std::string Saved(const fs::path& dir, const std::string& key) {
  auto out = RunGame({"prefs", "get", key, "--data-dir", dir.string()});
  while (!out.out.empty() && (out.out.back() == '\n' || out.out.back() == '\r')) out.out.pop_back();
  return out.out;
}

bool TraceHas(const fs::path& trace, const std::string& needle) {
  return ReadFile(trace).find(needle) != std::string::npos;
}

TEST(Achievements, EachIsEarnedInPlayAndSurvivesAKillAtThatMoment) {
  ASSERT_EQ(Cases().size(), game::kGoals.size()) << "a case for every goal";
  for (size_t i = 0; i < Cases().size(); ++i) {
    const Case& c = Cases()[i];
    SCOPED_TRACE(c.id);
    ASSERT_STREQ(c.id, game::kGoals[i].id);
    const fs::path dir = TempDir(c.id);
    for (const auto& [key, value] : c.saves)
      ASSERT_EQ(RunGame({"prefs", "set", key, value, "--data-dir", dir.string()}).status, 0);
    WriteFile(dir / "input.txt", c.input);
    const fs::path trace = dir / "trace.jsonl";
    std::vector<std::string> args = {"--headless",   "--data-dir",     dir.string(), "--trace",
                                     trace.string(), "--trace-frames", "--frames",   "3000"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (!c.input.empty()) args.insert(args.end(), {"--input", (dir / "input.txt").string()});

    const std::string earned = std::string(R"("ev":"achievement","id":")") + c.id + "\"";
    {
      GameProcess game(args);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!TraceHas(trace, earned) && !game.Ended() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const bool killed = !game.Ended();
      game.Kill();
      ASSERT_TRUE(TraceHas(trace, earned)) << "not earned by " << game.Wait().command;
      EXPECT_TRUE(killed) << "the run ended before the kill";
    }
    const std::string kept = Saved(dir, "badge" + std::string(c.id));
    ASSERT_TRUE(kept == "1" || kept == "2") << "badge" << c.id << " after the kill: " << kept;

    // The next start: the toast owed shows, after those of the goals before it, and is marked
    // shown; nothing is earned again.
    for (int start = 0; start < 2; ++start) {
      const auto next = RunGame({"--headless", "--scene", "HOME", "--data-dir", dir.string(),
                                 "--frames", "1800", "--trace", "-"});
      ASSERT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(next.out.find(earned), std::string::npos) << "earned twice";
      const bool toasted = next.out.find(std::string(R"("key":"badge)") + c.id +
                                         R"(","value":2)") != std::string::npos;
      EXPECT_EQ(toasted, start == 0 && kept == "1") << "start " << start;
      EXPECT_EQ(Saved(dir, "badge" + std::string(c.id)), "2");
    }
  }
}

}  // namespace
}  // namespace seaward::test
