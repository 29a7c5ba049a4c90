// The daily dive: the home button's run is built from the local date — the same tower for a day
// whatever else the program did before — from the first ladder, leaving the saved progress as it
// was and keeping the day's best.
#include "run/daily_dive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/time/random.h"
#include "run/enemy.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/save_keys.h"
#include "tests/balance_before_tuning.h"
#include "tests/harness.h"
#include "tests/menus_support.h"

namespace {

using game::DailyDive;

void SetDay(const std::string& day) {
  sw::DeviceInfo d = sw::Device::info();
  d.localDateTime = d.utcDateTime = day + " 08:15:00";
  sw::Device::Set(d);
}

// The birds of a run that starts now, as the player meets them.
std::vector<sw::Vec3> Tower(bool daily, uint64_t programSeed, const std::string& day) {
  seaward::test::Boot();
  // Before the first-minute tuning (docs/balance.md) the first ladder already had birds beside
  // it; now the first row waits above it, and the tower compared below would be empty.
  std::string err;
  EXPECT_TRUE(seaward::test::PinBalanceBeforeTuning(&err)) << err;
  // Whatever the program drew before: another seed and some draws.
  sw::Random::Seed(programSeed);
  for (uint64_t i = 0; i < programSeed; ++i) sw::Random::Value();
  SetDay(day);
  sw::Prefs::SetInt(game::save::kProgress, 5);
  DailyDive::pending = daily;
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  seaward::test::Step(2);
  std::vector<sw::Vec3> birds;
  for (game::Enemy* e : sw::World::Get().FindObjectsOfType<game::Enemy>())
    birds.push_back(e->object().position());
  return birds;
}

TEST(DailyDive, OneDayOneTowerFromTheFirstLadderWhateverTheProgramSeed) {
  const auto a = Tower(true, 1, "2026-12-24");
  EXPECT_EQ(game::Manager::current->startAtHeight, 0) << "the saved progress of 5 is not used";
  EXPECT_EQ(game::Distance::Value, 16);
  EXPECT_TRUE(DailyDive::active);
  const auto b = Tower(true, 99, "2026-12-24");
  const auto nextDay = Tower(true, 1, "2026-12-25");
  const auto normal = Tower(false, 1, "2026-12-24");
  EXPECT_FALSE(DailyDive::active);
  EXPECT_EQ(game::Manager::current->startAtHeight, 5);
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x) << "bird " << i;
    EXPECT_EQ(a[i].y, b[i].y) << "bird " << i;
  }
  EXPECT_NE(a.front().x, nextDay.front().x) << "another day, another tower";
}

TEST(DailyDive, ACheckpointOfTheDaysDiveLeavesTheProgressAlone) {
  Tower(true, 1, "2026-12-24");
  game::Manager::current->Save();
  EXPECT_EQ(sw::Prefs::GetInt(game::save::kProgress), 5);
  Tower(false, 1, "2026-12-24");
  game::Manager::current->Save();
  EXPECT_GT(sw::Prefs::GetInt(game::save::kProgress), 5) << "an ordinary run still saves";
}

TEST(DailyDive, TheDaysBestIsKeptForThatDayAndShownOnHome) {
  struct Case {
    const char* what;
    const char* savedDay;
    int savedBest;
    bool daily;
    int metres;
    int bestAfter;
  } cases[] = {
      {"the first dive of the day", "", 0, true, 84, 84},
      {"a better one", "2026-12-24", 84, true, 135, 135},
      {"a worse one keeps the best", "2026-12-24", 135, true, 50, 135},
      {"yesterday's best does not count today", "2026-12-23", 500, true, 33, 33},
      {"an ordinary run is no daily dive", "2026-12-24", 84, false, 300, 84},
  };
  for (const Case& c : cases) {
    seaward::test::Boot();
    SetDay("2026-12-24");
    if (*c.savedDay) {
      sw::Prefs::SetString(game::save::kDailyDate, c.savedDay);
      sw::Prefs::SetInt(game::save::kDailyBest, c.savedBest);
    }
    DailyDive::active = c.daily;
    DailyDive::day = "2026-12-24";
    DailyDive::RunEnded(c.metres);
    EXPECT_EQ(DailyDive::BestToday(), c.bestAfter) << c.what;
  }

  seaward::test::Boot();
  SetDay("2026-12-24");
  auto label = [] {
    sw::World::Get().LoadSceneNow("HOME");
    sw::Object* o = sw::World::Get().FindByPath("Canvas/Daily/Best");
    return o ? o->GetComponent<sw::Text>()->text : std::string("no label");
  };
  const std::string before = label();
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(before.find("M"), std::string::npos) << before;
  sw::Prefs::SetString(game::save::kDailyDate, "2026-12-24");
  sw::Prefs::SetInt(game::save::kDailyBest, 135);
  EXPECT_NE(label().find("135M"), std::string::npos);
}

TEST(DailyDive, TheHomeButtonStartsTheDaysRun) {
  seaward::test::Boot();
  SetDay("2026-12-24");
  sw::World::Get().LoadSceneNow("HOME");
  seaward::test::Step(60);
  sw::Object* button = sw::World::Get().FindByPath("Canvas/Daily");
  ASSERT_TRUE(button && button->activeInHierarchy());
  button->GetComponent<sw::Button>()->Click();
  for (int i = 0; i < 300 && sw::World::Get().activeScene() != "GAMEPLAY"; ++i)
    seaward::test::Step();
  ASSERT_EQ(sw::World::Get().activeScene(), "GAMEPLAY");
  EXPECT_TRUE(DailyDive::active);
  EXPECT_EQ(game::Manager::current->startAtHeight, 0);
}

// The button eases in and out with the rest of the home screen: hidden with the play button
// while the screen comes up, shown with it, and gone with it when a run starts.
TEST(DailyDive, TheButtonComesAndGoesWithTheHomeScreen) {
  seaward::test::Boot();
  sw::World::Get().LoadSceneNow("HOME");
  seaward::test::Step(1);
  sw::Object* daily = sw::World::Get().FindByPath("Canvas/Daily");
  sw::Object* play = sw::World::Get().FindByPath("Canvas/Play");
  ASSERT_TRUE(daily && play);
  EXPECT_EQ(play->localScale.x, 0);
  EXPECT_EQ(daily->localScale.x, 0) << "shown before the screen has come up";
  seaward::test::Step(90);
  EXPECT_FLOAT_EQ(daily->localScale.x, 1);
  play->GetComponent<sw::Button>()->Click();
  seaward::test::Step(20);
  ASSERT_EQ(sw::World::Get().activeScene(), "HOME");
  EXPECT_EQ(play->localScale.x, 0);
  EXPECT_EQ(daily->localScale.x, 0) << "left standing while the screen went";
}

}  // namespace
