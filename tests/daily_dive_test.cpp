// The daily dive: the home button's run is built from the local date — the same tower for a day
// whatever else the program did before — from the first ladder, leaving the saved progress as it
// was and keeping the day's best.
#include "run/daily_dive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/time/random.h"
#include "run/daily_ghost.h"
#include "run/enemy.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/save_keys.h"
#include "tests/balance_before_tuning.h"
#include "tests/harness.h"
#include "tests/menus_support.h"

namespace {

using game::DailyDive;

// Local and UTC time are set to the same moment, so the day is the same whichever of the two is
// read.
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
  // The seed is also the number of draws: seed 1 draws once, seed 99 draws 99 times, so both the
  // seed and the generator's position differ between calls.
  for (uint64_t i = 0; i < programSeed; ++i) sw::Random::Value();
  SetDay(day);
  // A saved height that an ordinary run must start from and a daily one must ignore, so
  // startAtHeight tells the two apart (5 or 0).
  sw::Prefs::SetInt(game::save::kProgress, 5);
  // Set before the load, because the run takes it up as the scene starts; afterwards
  // DailyDive::active says which kind of run it became.
  DailyDive::pending = daily;
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  seaward::test::Step(2);
  // Places are copied out rather than enemies kept, since the next call boots again while the
  // caller still compares the earlier towers.
  std::vector<sw::Vec3> birds;
  for (game::Enemy* e : sw::World::Get().FindObjectsOfType<game::Enemy>())
    birds.push_back(e->object().position());
  return birds;
}

TEST(DailyDive, OneDayOneTowerFromTheFirstLadderWhateverTheProgramSeed) {
  const auto a = Tower(true, 1, "2026-12-24");
  // Manager::current and the statics below speak of the latest run only, so these checks must come
  // before the next Tower call.
  EXPECT_EQ(game::Manager::current->startAtHeight, 0) << "the saved progress of 5 is not used";
  EXPECT_EQ(game::Distance::Value, 16);
  EXPECT_TRUE(DailyDive::active);
  const auto b = Tower(true, 99, "2026-12-24");
  const auto nextDay = Tower(true, 1, "2026-12-25");
  // Built last, so that the two checks after it read an ordinary run.
  const auto normal = Tower(false, 1, "2026-12-24");
  EXPECT_FALSE(DailyDive::active);
  EXPECT_EQ(game::Manager::current->startAtHeight, 5);
  ASSERT_FALSE(a.empty());
  // The loop indexes b by a's length, so unequal sizes must stop the test here.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Compared exactly, with no tolerance: the same day has to give the very same floats.
    EXPECT_EQ(a[i].x, b[i].x) << "bird " << i;
    EXPECT_EQ(a[i].y, b[i].y) << "bird " << i;
  }
  EXPECT_NE(a.front().x, nextDay.front().x) << "another day, another tower";
}

TEST(DailyDive, ACheckpointOfTheDaysDiveLeavesTheProgressAlone) {
  // Each Tower call writes the progress back to 5, so both halves of the test start from the same
  // value.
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
    // What BestToday answers with the clock on 2026-12-24, not what is stored: a run of 200 filed
    // under the 23rd reads as 0.
    int bestAfter;
    // Rows that leave this out began on the clock's own day; the last two began the day before and
    // ended after midnight.
    const char* runDay = "2026-12-24";  // the day the run began on
  } cases[] = {
      {"the first dive of the day", "", 0, true, 84, 84},
      {"a better one", "2026-12-24", 84, true, 135, 135},
      {"a worse one keeps the best", "2026-12-24", 135, true, 50, 135},
      {"yesterday's best does not count today", "2026-12-23", 500, true, 33, 33},
      {"an ordinary run is no daily dive", "2026-12-24", 84, false, 300, 84},
      {"a run begun before midnight is filed under its own day", "2026-12-23", 10, true, 200, 0,
       "2026-12-23"},
      {"and never over a later day's best", "2026-12-24", 84, true, 300, 84, "2026-12-23"},
  };
  for (const Case& c : cases) {
    seaward::test::Boot();
    SetDay("2026-12-24");
    if (*c.savedDay) {
      sw::Prefs::SetString(game::save::kDailyDate, c.savedDay);
      sw::Prefs::SetInt(game::save::kDailyBest, c.savedBest);
    }
    // The run's state is set by hand and no scene is loaded, so RunEnded is judged on the saved
    // day, the run's day and the metres alone.
    DailyDive::active = c.daily;
    DailyDive::day = c.runDay;
    DailyDive::RunEnded(c.metres);
    EXPECT_EQ(DailyDive::BestToday(), c.bestAfter) << c.what;
  }

  seaward::test::Boot();
  SetDay("2026-12-24");
  // Home is loaded anew on each call, so the text reflects the prefs as they are at that moment. A
  // missing label gives words that cannot contain "135M", so the last check fails on it.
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
  // Waits at most 300 steps for the change of scene; the assertion after the loop reports a wait
  // that ran out.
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
  // Both pointers belong to the home scene, so it must still be loaded when their scales are read.
  ASSERT_EQ(sw::World::Get().activeScene(), "HOME");
  EXPECT_EQ(play->localScale.x, 0);
  EXPECT_EQ(daily->localScale.x, 0) << "left standing while the screen went";
}

}  // namespace

namespace {

// A daily dive of `frames` frames with jumps every `every` frames: the diver's place after each.
std::vector<sw::Vec3> DailyRun(int frames, int every) {
  // The caller boots and sets the day first; the dive is built for whatever day the clock shows.
  DailyDive::pending = true;
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  std::vector<sw::Vec3> path;
  for (int f = 0; f < frames; ++f) {
    sw::InputFrame in;
    in.pointerPos = {540, 900};
    // With `every` at 170 the presses fall on frames 10, 180, 350, 520 and 690, each released 12
    // frames later; the last release would be frame 702, past a run of 700.
    in.pointerPressed = in.pointerHeld = f % every == 10;
    in.pointerReleased = f % every == 22;
    seaward::test::Step(1, in);
    // Taken after the step, so path[f] is the place at the end of frame f, the same moment at
    // which the ghost is compared below.
    path.push_back(game::Manager::player->position());
  }
  return path;
}

TEST(DailyGhost, DivesWhereTheBestDiveWasAtTheSameMomentAndOnlyWhenWanted) {
  seaward::test::Boot();
  SetDay("2027-01-03");
  const std::vector<sw::Vec3> best = DailyRun(700, 170);
  // Ending the dive as the day's best also stores its path, which the next line reads.
  ASSERT_TRUE(DailyDive::RunEnded(33)) << "the day's first dive is its best";
  const std::string kept = sw::Prefs::GetString(game::save::kDailyGhost);
  ASSERT_EQ(kept.rfind("2027-01-03|", 0), 0u);

  for (const bool wanted : {true, false}) {
    seaward::test::Boot();
    SetDay("2027-01-03");
    // The day, its best and its path are put back by hand after the boot, as the earlier dive
    // would have left them.
    sw::Prefs::SetString(game::save::kDailyDate, "2027-01-03");
    sw::Prefs::SetInt(game::save::kDailyBest, 33);
    sw::Prefs::SetString(game::save::kDailyGhost, kept);
    // Only the switched-off case writes the setting; the other relies on the ghost being on by
    // default.
    if (!wanted) sw::Prefs::SetInt(game::save::kGhost, 0);
    DailyDive::pending = true;
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    sw::Object* ghost = sw::World::Get().FindByPath("Ghost");
    ASSERT_TRUE(ghost);
    // The ghost object is in the scene in both cases; whether it shows is read from its renderer.
    auto* look = ghost->GetComponent<sw::SpriteRenderer>();
    int shown = 0;
    for (int f = 0; f < 700; ++f) {
      sw::InputFrame in;  // another player: jumps at other moments
      in.pointerPos = {540, 900};
      in.pointerPressed = in.pointerHeld = f % 230 == 40;
      in.pointerReleased = f % 230 == 47;
      seaward::test::Step(1, in);
      // Places are compared only on frames where it is drawn, so the count after the loop is what
      // proves it was there for all 700, or for none.
      if (!look->enabled()) continue;
      ++shown;
      // The path is kept in whole thousandths, so a place read back may differ from the float by
      // up to about one of them.
      EXPECT_NEAR(ghost->position().x, best[size_t(f)].x, 1e-3f) << "frame " << f;
      EXPECT_NEAR(ghost->position().y, best[size_t(f)].y, 1e-3f) << "frame " << f;
    }
    if (wanted)
      EXPECT_EQ(shown, 700);
    else
      EXPECT_EQ(shown, 0) << "switched off, it is not drawn";
  }

  // Another day's ghost is no ghost of today's tower; a damaged path is none either.
  for (const std::string& other : {std::string("2027-01-02|0,0;"), std::string("2027-01-03|x;")}) {
    seaward::test::Boot();
    SetDay("2027-01-03");
    // The first text is well formed but for the day before; the second has the right day and a
    // step that is no number.
    sw::Prefs::SetString(game::save::kDailyGhost, other);
    DailyDive::pending = true;
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    seaward::test::Step(5);
    EXPECT_FALSE(
        sw::World::Get().FindByPath("Ghost")->GetComponent<sw::SpriteRenderer>()->enabled())
        << other;
  }
}

TEST(DailyGhost, APathKeptIsThePathReadBack) {
  // Flat x, y pairs in thousandths, seven points: three equal steps of -677 in y, a small step in
  // x, a standstill, then a negative x and a drop close to the 32-bit limit.
  const std::vector<int32_t> path = {0,    10420, 0,    9743, 0,    9066, 0,
                                     8389, 5,     8389, 5,    8389, -7,   -2000000000};
  std::string day;
  std::vector<int32_t> back;
  const std::string text = game::DailyGhost::Encode("2027-01-03", path);
  ASSERT_TRUE(game::DailyGhost::Decode(text, day, back)) << text;
  EXPECT_EQ(day, "2027-01-03");
  EXPECT_EQ(back, path);
  // Among these are a day with no path, a pair left unclosed, single numbers where a pair belongs,
  // and a number too large for 32 bits. Decode must return false for each rather than a partial
  // path.
  for (const char* bad : {"", "2027-01-03", "2027-01-03|*3;", "2027-01-03|1,2", "2027-01-03|1;2;",
                          "2027-01-03|0,0;*99999999999;"})
    EXPECT_FALSE(game::DailyGhost::Decode(bad, day, back)) << bad;
}

}  // namespace
