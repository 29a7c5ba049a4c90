// `seaward bot` plays whole runs through the player's own input and writes one JSON line a run:
// the same seeds give the same lines however many workers play them, the skilled player that
// steers goes further than the one that never does, and a run that will not end is stopped.
#include <gtest/gtest.h>

#include <string>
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

TEST(Bot, BadArgumentsEndWithStatusTwo) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--policy", "expert"},
                                               {"--runs", "0"},
                                               {"--jobs", "x"},
                                               {"--set", "nodot"},
                                               {"--runs"},
                                               {"--frobnicate", "1"}}) {
    int status = 0;
    const auto runs = Bot(args, &status);
    EXPECT_EQ(status, 2) << args[0];
    EXPECT_TRUE(runs.empty());
  }
  int status = 0;
  Bot({"--set", "Manager.nosuchfield=1", "--runs", "1"}, &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
