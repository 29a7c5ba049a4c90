// What the game does with values it never expected: counters at the edge of int or below zero
// in the saves, a start height no climb reaches, a bird with nowhere to fly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/builtin/ui.h"
#include "platform/device/host.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/trace.h"
#include "run/counters.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/pickups.h"
#include "run/player.h"
#include "run/save_keys.h"
#include "tests/harness.h"
#include "tests/run_game.h"

namespace game {
namespace {

using Saves = std::vector<std::pair<std::string, int>>;

class Edges : public ::testing::Test {
 protected:
  void SetUp() override { seaward::test::Fresh(); }
  void TearDown() override { sw::Trace::Close(); }

  // The gameplay scene without birds or divers, on `saved`.
  void Load(const Saves& saved, std::function<void()> before = nullptr) {
    sw::Host::SetFactory(
        [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
    std::string err;
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "enemies", sw::Json::array(), &err));
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "divers", sw::Json::array(), &err));
    for (const auto& [key, value] : saved) sw::Prefs::SetInt(key, value);
    if (before) before();
    trace_.str("");
    sw::Trace::Open(&trace_);
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    ASSERT_EQ(sw::World::Get().activeScene(), "GAMEPLAY");
  }
  static bool StandingReady() {
    for (int i = 0; i < 600; ++i) {
      if (Player::GameReady && Player::state == State::idle) return true;
      seaward::test::Step();
    }
    return false;
  }
  static void PickADiamond() {
    sw::Object* gem = sw::Instantiate("diamond", {0, 0, 0});
    ASSERT_TRUE(gem);
    gem->GetComponent<Diamond>()->OnTriggerEnter(Player::current->object());
  }
  std::vector<std::string> Lines(const std::string& ev) const {
    std::vector<std::string> out;
    std::istringstream in(trace_.str());
    for (std::string line; std::getline(in, line);)
      if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(line);
    return out;
  }
  size_t Count(const std::string& needle) const {
    size_t n = 0;
    const std::string t = trace_.str();
    for (size_t at = t.find(needle); at != std::string::npos; at = t.find(needle, at + 1)) ++n;
    return n;
  }
  std::stringstream trace_;
};

TEST_F(Edges, CountersStopAtTheirEndsInsteadOfWrapping) {
  struct Case {
    const char* name;
    Saves saved;
    std::function<void()> act;  // after the first Init of the character
    Saves expected;
    const char* warned;  // the key reported as out of range, or null
  };
  const Case cases[] = {
      {"deaths at the top",
       {{save::kDiveDieNum, INT_MAX}},
       [] { Player::current->Die(false); },
       {{save::kDiveDieNum, INT_MAX}},
       nullptr},
      {"dives at the top",
       {{save::kAchievement, INT_MAX}},
       [] { Player::current->Win(); },
       {{save::kAchievement, INT_MAX}},
       nullptr},
      {"metres near the top",
       {{save::kSumMeter, INT_MAX - 3}},
       [] {},
       {{save::kSumMeter, INT_MAX}},
       nullptr},
      {"diamonds at the top",
       {{save::kDiamonds, INT_MAX}, {save::kGatherDiamonds, INT_MAX}},
       [] { PickADiamond(); },
       {{save::kDiamonds, INT_MAX}, {save::kGatherDiamonds, INT_MAX}},
       nullptr},
      {"diamonds below zero",
       {{save::kDiamonds, -50}},
       [] { PickADiamond(); },
       {{save::kDiamonds, 1}, {save::kGatherDiamonds, 1}},
       save::kDiamonds},
      {"deaths below zero",
       {{save::kDiveDieNum, -7}},
       [] { Player::current->Die(false); },
       {{save::kDiveDieNum, 1}},
       save::kDiveDieNum},
      {"metres below zero",
       {{save::kSumMeter, INT_MIN}},
       [] {},
       {{save::kSumMeter, 16}},
       save::kSumMeter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(c.saved);
    ASSERT_TRUE(StandingReady());
    c.act();
    seaward::test::Step();
    for (const auto& [key, value] : c.expected) EXPECT_EQ(sw::Prefs::GetInt(key), value) << key;
    for (const std::string& line : Lines("save"))
      EXPECT_EQ(line.find("\"value\":-"), std::string::npos) << "saved below zero: " << line;
    if (c.warned) {
      EXPECT_EQ(Count("saves: \\\"" + std::string(c.warned) + "\\\" held"), 1u) << trace_.str();
    } else {
      EXPECT_EQ(Count("saves: "), 0u) << trace_.str();
    }
  }
}

// A saved or forced start beyond any climb would build billions of segments: it is brought down
// to the most a run starts with, and said once.
TEST_F(Edges, AStartHeightBeyondAnyClimbIsClampedAndReportedOnce) {
  struct Case {
    const char* name;
    int progress, force;
    std::string reported;
  };
  const std::string top = std::to_string(save::kMaxProgress);
  const Case cases[] = {
      {"saved", INT_MAX, 0, "saves: \\\"progress\\\" held 2147483647; using " + top},
      {"forced", 0, INT_MAX, "\\\"Manager.ForceStartingJumpTo\\\" held 2147483647; using " + top},
      {"forced below zero", 0, -3, "\\\"Manager.ForceStartingJumpTo\\\" held -3; using 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load({{save::kProgress, c.progress}}, [&] {
      std::string err;
      ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "ForceStartingJumpTo", c.force, &err));
    });
    const int segments = c.force < 0 ? 0 : save::kMaxProgress;
    EXPECT_EQ(Manager::current->startAtHeight, segments);
    EXPECT_EQ(Distance::Value, -1 + 17 * segments);
    seaward::test::Step(2);
    EXPECT_EQ(Count(c.reported), 1u) << trace_.str().substr(0, 2000);
  }
  // A checkpoint past the top saves the top.
  SetUp();
  Load({{save::kProgress, save::kMaxProgress - 1}});
  Manager::nextCheckpoint = 5;
  Manager::current->Save();
  EXPECT_EQ(sw::Prefs::GetInt(save::kProgress), save::kMaxProgress);
}

// A bird template placed in a scene without the game's helper has a screen of no width: both
// turning points are the same place. It must hover there, not spin its routine for ever.
TEST(BirdsOutOfPlace, ABirdWithNowhereToFlyHoversInsteadOfSpinning) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(10);  // a spinning routine never returns from the frame
    seaward::test::Fresh();
    for (const char* bird : {"bird_small", "bird_medium", "bird_big"})
      if (!sw::Instantiate(bird, {0, 2, 0})) _exit(3);
    seaward::test::Step(120);
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  if (WIFEXITED(status)) {
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
}  // namespace game
