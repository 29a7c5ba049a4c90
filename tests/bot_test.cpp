// `seaward bot` plays whole runs through the player's own input and writes one JSON line a run:
// the same seeds give the same lines however many workers play them, the skilled player that
// steers goes further than the one that never does, and a run that will not end is stopped.
#include "app/bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_game.h"

namespace {

using seaward::test::Json;
using seaward::test::ParseTrace;
using seaward::test::RunGame;

std::vector<Json> Bot(const std::vector<std::string>& args, int* status = nullptr) {
  std::vector<std::string> all{"bot"};
  all.insert(all.end(), args.begin(), args.end());
  const auto o = RunGame(all);
  if (status) *status = o.status;
  EXPECT_TRUE(status || o.status == 0) << o.command << "\n" << o.err;
  return ParseTrace(o.out);
}

double Mean(const std::vector<Json>& runs, const char* field) {
  double sum = 0;
  for (const Json& r : runs) sum += r.value(field, 0.0);
  return runs.empty() ? 0 : sum / double(runs.size());
}

TEST(Bot, RunsComeOutInSeedOrderTheSameWithOneWorkerOrMany) {
  const auto one = Bot({"--runs", "4", "--seed", "11", "--jobs", "1"});
  const auto many = Bot({"--runs", "4", "--seed", "11", "--jobs", "3"});
  ASSERT_EQ(one.size(), 4u);
  EXPECT_EQ(one, many);
  for (size_t i = 0; i < one.size(); ++i) {
    const Json& r = one[i];
    EXPECT_EQ(r["seed"], 11 + int(i));
    EXPECT_EQ(r["policy"], "novice");
    for (const char* f : {"dives", "height", "hearts_lost", "diamonds", "frames", "dive_log"})
      EXPECT_TRUE(r.contains(f)) << f << " in " << r.dump();
    // Every run ends with its three hearts lost, each put down to what hit the character.
    int lost = 0;
    for (const auto& [cause, n] : r["hearts_lost"].items()) lost += n.get<int>();
    EXPECT_EQ(lost, 3) << r.dump();
    EXPECT_EQ(r["hearts_lost"]["unknown"], 0) << r.dump();
    EXPECT_EQ(r["dive_log"].size(), r["dives"].get<size_t>());
  }
}

TEST(Bot, TheSkilledPlayerSteersFurtherThanTheNovice) {
  const auto novice = Bot({"--runs", "6", "--policy", "novice"});
  const auto skilled = Bot({"--runs", "6", "--policy", "skilled"});
  ASSERT_EQ(novice.size(), 6u);
  ASSERT_EQ(skilled.size(), 6u);
  EXPECT_GT(Mean(skilled, "height"), 2 * Mean(novice, "height"));
}

TEST(Bot, ARunOverItsFrameBudgetIsStoppedAndSaysSo) {
  const auto runs = Bot({"--runs", "2", "--frames", "200", "--policy", "skilled"});
  ASSERT_EQ(runs.size(), 2u);
  for (const Json& r : runs) {
    EXPECT_EQ(r["ended"], "frame budget");
    EXPECT_EQ(r["frames"], 200);
  }
}

TEST(Bot, BadArgumentsEndWithStatusTwoAndSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--policy", "expert"}, "bad --policy expert"},
      {{"--runs", "0"}, "bad --runs 0"},
      {{"--jobs", "x"}, "bad --jobs x"},
      {{"--set", "nodot"}, "bad --set nodot"},
      {{"--runs"}, "--runs needs a value"},
      {{"--frobnicate", "1"}, "unknown bot option --frobnicate"},
      {{"--bogus"}, "unknown bot option --bogus"},
      {{"--runs", "1", "--bogus"}, "unknown bot option --bogus"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> all{"bot"};
    all.insert(all.end(), c.args.begin(), c.args.end());
    const auto o = RunGame(all);
    EXPECT_EQ(o.status, 2) << o.command;
    EXPECT_TRUE(o.out.empty()) << o.command;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.command << "\n" << o.err;
  }
  int status = 0;
  Bot({"--set", "Manager.nosuchfield=1", "--runs", "1"}, &status);
  EXPECT_EQ(status, 2);
}

// Asking for more workers than the machine has cores gets one a core: each is a process of its
// own, and a thousand of them would only fight over the same processors.
TEST(Bot, WorkersAreBoundedByTheCores) {
  seaward::BotOptions o;
  std::string err;
  ASSERT_TRUE(seaward::ParseBotOptions({"--jobs", "1024", "--runs", "2000"}, o, &err)) << err;
  EXPECT_GE(seaward::BotWorkers(o), 1);
  EXPECT_LE(seaward::BotWorkers(o), int(std::max(1u, std::thread::hardware_concurrency())));
  ASSERT_TRUE(seaward::ParseBotOptions({"--jobs", "1", "--runs", "5"}, o, &err)) << err;
  EXPECT_EQ(seaward::BotWorkers(o), 1);
}

// A dive is put down to the tier its run's manager counts where it ended, from the scene's tiers
// with their --set values: tier1 at the water's level makes every dive a tier 1 dive (the tiers
// above it out of reach), and tiers out of reach altogether make every one a dive below tier 0.
TEST(Bot, TiersAreTheManagersOwnWithTheirSetValues) {
  const std::vector<std::string> above{
      "--set", "Manager.tier2=100000", "--set", "Manager.tier3=100000",
      "--set", "Manager.tier4=100000", "--set", "Manager.tier5=100000"};
  struct Case {
    std::vector<std::string> sets;
    int tier;
  };
  for (const Case& c :
       {Case{{"--set", "Manager.tier1=0"}, 1},
        Case{{"--set", "Manager.tier0=100000", "--set", "Manager.tier1=100000"}, -1}}) {
    std::vector<std::string> args{"--runs", "2", "--seed", "3", "--frames", "20000"};
    args.insert(args.end(), c.sets.begin(), c.sets.end());
    args.insert(args.end(), above.begin(), above.end());
    const auto runs = Bot(args);
    ASSERT_EQ(runs.size(), 2u) << c.sets[1];
    for (const Json& r : runs) {
      int ended = 0;
      for (const Json& d : r["dive_log"]) {
        if (d["end"] == "none") continue;
        ++ended;
        EXPECT_EQ(d["tier"], c.tier) << c.sets[1] << " " << d.dump();
      }
      EXPECT_GT(ended, 3) << r.dump();
      ASSERT_EQ(r["hearts_lost_by_tier"].size(), 1u) << c.sets[1] << " " << r.dump();
      EXPECT_TRUE(r["hearts_lost_by_tier"].contains(std::to_string(c.tier))) << r.dump();
    }
  }
  // With the scene's own tiers a splash is below tier 0 and hearts are lost higher up.
  bool higher = false;
  for (const Json& r : Bot({"--runs", "2", "--seed", "3"}))
    for (const Json& d : r["dive_log"]) {
      if (d["end"] == "splash") {
        EXPECT_EQ(d["tier"], -1) << d.dump();
      }
      higher = higher || d["tier"].get<int>() >= 0;
    }
  EXPECT_TRUE(higher);
}

}  // namespace
