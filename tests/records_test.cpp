// The records screen: the saves' figures written for the language, the achievements page, the
// ways there and back (touch, keys), and nothing cut off or spilling out of its box on phones.
#include "navigation/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/ext_init.h"
#include "navigation/achievement_watch.h"
#include "navigation/key_answers.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/device/input.h"
#include "platform/render/font.h"
#include "platform/save/prefs.h"
#include "run/achievements.h"
#include "run/daily_dive.h"
#include "tests/menus_support.h"

namespace seaward::test {
namespace {

// The language is set after the boot and in both places: the one ExtInit is forced to and the one
// Localization uses now.
void BootIn(const std::string& lang) {
  Boot();
  game::ExtInit::forcedLanguage = lang;
  sw::Localization::SetLanguage(lang);
}

TEST(Records, FiguresFromTheSavesWrittenForTheLanguage) {
  struct Case {
    const char* lang;
    // In the order RecordsBoard::Figures returns them; the second is today's best dive, the last
    // the time played.
    std::vector<std::string> figures;
  } cases[] = {
      {"en", {"1,234 m", "0 m", "1 day", "57", "1,000", "1,234,567 m", "999", "12", "2 h 03 min"}},
      {"zh-CHS",
       {"1,234 米", "0 米", "1 天", "57", "1,000", "1,234,567 米", "999", "12", "2 小时 03 分"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    BootIn(c.lang);
    // The play time is 7385 s, which is 2 h, 3 min and 5 s: the seconds are dropped and the
    // minutes padded, giving "2 h 03 min". The streak of 1 also checks the singular "1 day".
    sw::Prefs::SetInts({{"HighMeter", 1234},
                        {"dailyStreak", 1},
                        {"Achievement", 57},
                        {"DiveDieNum", 1000},
                        {"SumMeter", 1234567},
                        {"gatherDiamonsd", 999},
                        {"gamesPlayed", 12},
                        {"playSeconds", 7385}});
    sw::Prefs::SetString("dailyDate", "1999-01-01");  // another day's best is not today's
    // With the last dive dated today the streak is expected to stand, while the 300 saved below
    // belongs to the old date above and must show as "0 m".
    sw::Prefs::SetString("dailyLast", game::DailyDive::Today());
    sw::Prefs::SetInt("dailyBest", 300);
    EXPECT_EQ(game::RecordsBoard::Figures(), c.figures);
  }
  BootIn("en");
  // Both sides of each change of unit: 59 s to 1 min, and 3599 s, which is cut to 59 min rather
  // than rounded up, to 1 h 00 min. Hours run on past a day, so 360000 s reads as 100 h.
  struct Span {
    long long seconds;
    const char* said;
  } spans[] = {{0, "0 s"},       {59, "59 s"},         {60, "1 min"},
               {3599, "59 min"}, {3600, "1 h 00 min"}, {360000, "100 h 00 min"}};
  for (const Span& s : spans) EXPECT_EQ(game::RecordsBoard::Duration(s.seconds), s.said);
  // A comma first appears at four digits, and a negative number reads as 0.
  for (auto [n, said] : {std::pair<long long, const char*>{0, "0"},
                         {999, "999"},
                         {1000, "1,000"},
                         {-5, "0"},
                         {2147483647, "2,147,483,647"}})
    EXPECT_EQ(game::RecordsBoard::Grouped(n), said);
}

TEST(Records, TheAchievementsPageShowsEarnedAndNotYet) {
  BootIn("en");
  // One badge is saved as 2 and the other as 1; both must count as earned.
  sw::Prefs::SetInt("badgeDives10", 2);
  sw::Prefs::SetInt("badgeSlowMoBirds", 1);
  Load("RECORDS");
  Step(10);
  Click("Canvas/Tabs/Badges");
  Step(2);
  EXPECT_FALSE(At("Canvas/Window/FiguresPage")->activeInHierarchy());
  ASSERT_TRUE(At("Canvas/Window/BadgesPage")->activeInHierarchy());
  for (const game::Goal& g : game::kGoals) {
    SCOPED_TRACE(g.id);
    const std::string cell = std::string("Canvas/Window/BadgesPage/") + g.id;
    auto* image = At(cell + "/Badge")->GetComponent<sw::Image>();
    ASSERT_TRUE(image->sprite) << "its own badge";
    EXPECT_EQ(image->sprite->path, std::string("Badges/") + g.id);
    const bool earned = std::string(g.id) == "Dives10" || std::string(g.id) == "SlowMoBirds";
    // Only an earned badge is drawn at full alpha, so the other ten must have something other than
    // 1 here.
    EXPECT_EQ(image->color.a == 1, earned);
    // A label equal to its key, such as BADGE_Dives10, would mean the player sees the key instead
    // of a name.
    EXPECT_NE(At(cell + "/Name")->GetComponent<sw::Text>()->text, std::string("BADGE_") + g.id);
  }
  EXPECT_EQ(At("Canvas/Window/BadgesPage/Summary")->GetComponent<sw::Text>()->text,
            "2 of 12 earned");
  // A badge earned while the page shows lights up.
  game::Achievements::Earn("FirstSplash");
  // The page is already open, so this single step is all it gets to notice the new badge.
  Step(1);
  EXPECT_EQ(At("Canvas/Window/BadgesPage/FirstSplash/Badge")->GetComponent<sw::Image>()->color.a,
            1);
}

TEST(Records, ReachedFromHomeByTouchAndByKeysAndLeftByEscape) {
  BootIn("en");
  Load("HOME");
  Step(90);
  // A touch where the button is drawn.
  auto* rt = At("Canvas/Records")->GetComponent<sw::RectTransform>();
  // CanvasRect is in canvas units and the touch is in screen pixels, so the centre is scaled: at a
  // factor of 0.5, a box at x 100 that is 200 wide is touched at pixel 100.
  const float k = rt->canvas()->ScaleFactor();
  const sw::Rect r = rt->CanvasRect();
  Press((r.x + r.w / 2) * k, (r.y + r.h / 2) * k);
  Release((r.x + r.w / 2) * k, (r.y + r.h / 2) * k);
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "RECORDS"; }));
  Step(60);
  EXPECT_TRUE(Sent().empty() || Sent().back() != "OpenSelectCharacter") << "not the divers' screen";
  // Tab from the default answer (home) to the first tab, on to the second, Return opens it.
  PressKey("Tab");
  PressKey("Tab");
  PressKey("Return");
  Step(2);
  EXPECT_TRUE(At("Canvas/Window/BadgesPage")->activeInHierarchy());
  PressKey("Escape");
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "HOME"; }));

  // From home by keys alone: the ring moves along the buttons to the records button.
  Step(90);
  auto* keys = At("Canvas")->GetComponent<game::KeyAnswers>();
  ASSERT_NE(keys, nullptr);
  // The first loop tabs until the ring's object exists under the button, the second until it is
  // switched on. Each stops after 12 presses, so a button the keys can't reach fails an assertion
  // instead of looping for ever.
  for (int i = 0; i < 12 && !At("Canvas/Records/Focus"); ++i) PressKey("Tab");
  ASSERT_NE(At("Canvas/Records/Focus"), nullptr);
  for (int i = 0; i < 12 && !At("Canvas/Records/Focus")->activeSelf(); ++i) PressKey("Tab");
  ASSERT_TRUE(At("Canvas/Records/Focus")->activeSelf()) << "the ring on the records button";
  PressKey("Return");
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "RECORDS"; }));
}

// Every label under `under` fits its box, and every button there lies on the screen (or wholly
// off it: a panel put away).
void ExpectLaidOut(const std::string& moment, const std::string& under = "Canvas") {
  SCOPED_TRACE(moment);
  // Half a pixel of slack, so that rounding in the scaled edges does not count as a cut.
  const float W = float(sw::Screen::width()), H = float(sw::Screen::height()), e = 0.5f;
  for (const auto& o : sw::World::Get().objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    auto* rt = o->GetComponent<sw::RectTransform>();
    // Searching backwards from position 0 can match only at the start, so this keeps objects whose
    // path begins with `under`: "Canvas/Records" takes in the button and what hangs below it.
    if (!rt || !rt->canvas() || o->Path().rfind(under, 0) != 0) continue;
    const sw::Rect box = rt->CanvasRect();
    if (auto* t = o->GetComponent<sw::Text>(); t && !t->text.empty() && box.w > 0) {
      sw::Font* font = t->ResolvedFont();
      ASSERT_NE(font, nullptr);
      // The text is laid out again in the label's own font and style within its box, and the size
      // it takes is compared with that box, in canvas units.
      const sw::TextLayout l = font->Layout(t->text, box.w, box.h, t->Style());
      EXPECT_LE(l.width, box.w + 1) << o->Path() << ": \"" << t->text << "\" spills sideways";
      EXPECT_LE(l.height, box.h + 1) << o->Path() << ": \"" << t->text << "\" spills out";
    }
    if (o->GetComponent<sw::Button>() && box.w > 0) {
      const float k = rt->canvas()->ScaleFactor();
      const float x = box.x * k, y = box.y * k, r = (box.x + box.w) * k, t = (box.y + box.h) * k;
      // On a screen 390 wide, a button from 390 to 780 is put away and skipped, while one from 380
      // to 470 goes on to the check below and fails as cut.
      if (r <= 0 || x >= W || t <= 0 || y >= H) continue;
      EXPECT_TRUE(box.x * k >= -e && box.y * k >= -e && (box.x + box.w) * k <= W + e &&
                  (box.y + box.h) * k <= H + e)
          << o->Path() << " is cut";
    }
  }
}

TEST(Records, NothingSpillsOrIsCutOnPhonesInEitherLanguage) {
  for (const char* lang : {"en", "zh-CHS"})
    for (auto [w, h] : {std::pair{405, 720}, std::pair{390, 844}}) {
      const std::string at = std::string(lang) + " " + std::to_string(w) + "x" + std::to_string(h);
      BootIn(lang);
      // Set before the scenes load, so both screens are built at this size.
      sw::Device::SetScreenSize(w, h);
      // The longest figures a player can reach.
      sw::Prefs::SetInts({{"HighMeter", 340000},
                          {"SumMeter", 2147483647},
                          {"DiveDieNum", 2147483647},
                          {"Achievement", 2147483647},
                          {"gatherDiamonsd", 2147483647},
                          {"gamesPlayed", 2147483647},
                          {"playSeconds", 2147483647},
                          {"dailyStreak", 99999}});
      // The saves are in place before the page loads. The largest int as play time, for one, comes
      // to 596523 hours and 14 minutes.
      Load("RECORDS");
      Step(90);
      ExpectLaidOut(at + " figures");
      Click("Canvas/Tabs/Badges");
      Step(2);
      ExpectLaidOut(at + " achievements");
      Load("HOME");
      Step(90);
      // On the home screen only the records button and its label are checked here.
      ExpectLaidOut(at + " home", "Canvas/Records");
    }
  // The size belongs to the device, not to a scene, so it is put back for the tests that run after
  // this one.
  sw::Device::SetScreenSize(1080, 1920);
}

}  // namespace
}  // namespace seaward::test
