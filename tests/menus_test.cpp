// The menus around the dive: the resume countdown, tips, the sound switch, the settings panel,
// the character carousel and purchase, the share picture, labels, layout helpers, action
// buttons and the exit dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "host/recive_android_msg_util.h"
#include "host/send_msg_android_util.h"
#include "navigation/characters.h"
#include "navigation/dialogs.h"
#include "navigation/ext_call.h"
#include "navigation/key_answers.h"
#include "navigation/ranking_board.h"
#include "navigation/scene_loader.h"
#include "navigation/settings_menu.h"
#include "platform/builtin/components.h"
#include "platform/device/device.h"
#include "platform/objects/application.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "presentation/achievement_toast.h"
#include "presentation/device_adaptation.h"
#include "presentation/screens.h"
#include "run/achievements.h"
#include "run/fading_group.h"
#include "run/game_time.h"
#include "run/height_readouts.h"
#include "run/helper.h"
#include "run/manager.h"
#include "run/pickups.h"
#include "run/player.h"
#include "run/save_keys.h"
#include "run/translator.h"
#include "tests/menus_support.h"

namespace {

using namespace seaward::test;

// An absent object, an object without an Image and an Image without a sprite all give the empty
// string, so a test can compare names without null checks. The price is that "" does not tell
// these cases apart; tests that need the object itself assert it first.
std::string SpriteName(sw::Object* o) {
  auto* i = o ? o->GetComponent<sw::Image>() : nullptr;
  return i && i->sprite ? i->sprite->name : "";
}

// ---------------------------------------------------------------- resume countdown

class Countdown : public ::testing::Test {
 protected:
  // Each test of this fixture starts with Resume just pressed and the first digit not yet awaited.
  // The 40 frames come before the pointers are read from Manager::current, and the timeScale check
  // proves that the pause took hold, without which the later return to 1 would mean nothing.
  void SetUp() override {
    Boot();
    Load("GAMEPLAY");
    Step(40);
    manager = game::Manager::current.get();
    ASSERT_NE(manager, nullptr);
    digit = manager->texts.get();
    ASSERT_NE(digit, nullptr);
    // The picture is emptied so that a 3 already set in the scene cannot pass for the countdown's
    // first digit in StepToStart.
    digit->GetComponent<sw::Image>()->sprite = nullptr;
    Click("Canvas/PauseButton");
    Step(10);
    ASSERT_EQ(sw::Time::timeScale(), 0.0f);
    Click("Canvas/PausePanel/Window/Resume");
  }
  // Frames until the countdown shows its first digit.
  void StepToStart() {
    // StepUntil looks before each step, so a digit already shown costs no frame, and five frames
    // are the limit. A failing ASSERT in this helper leaves the helper alone; the calling test
    // goes on and fails at its own checks.
    ASSERT_TRUE(StepUntil([&] { return SpriteName(digit) == "3"; }, 5));
  }
  game::Manager* manager = nullptr;
  sw::Object* digit = nullptr;
};

// The countdown must run while the game clock stands still, so the test counts frames itself
// instead of reading game time. The first three checks describe the state straight after Resume:
// panel gone, digit holder shown, resume flag set.
TEST_F(Countdown, DigitsInRealTimeThenGameTimeRunsAgain) {
  EXPECT_FALSE(manager->GamePause->activeSelf());
  EXPECT_TRUE(manager->GamepauseText->activeSelf());
  EXPECT_TRUE(game::ExtInit::Instance->m_gamepause);
  StepToStart();
  // From the first digit on, frame by frame (1/60 s each): 2 once 0.7533 s have passed, 1 once
  // 1.5067 s have, and the clock runs from the step that finds 2.26 s behind it.
  std::string shown = "3";
  int twoAt = -1, oneAt = -1, runsAt = -1;
  // k counts frames after the one that showed 3. At 60 frames a second 0.7533 s is 45.2 frames, so
  // 2 appears at frame 46; 1.5067 s is 90.4, so 1 appears at 91; 2.26 s is 135.6, reached at 136
  // and acted on one step later, at 137. The bound of 200 ends the loop if the clock does not
  // start again.
  for (int k = 1; k <= 200 && runsAt < 0; ++k) {
    Step(1);
    const std::string now = SpriteName(digit);
    // The guard keeps the first frame a digit was seen on; without it twoAt would move on with
    // each further frame that still shows 2.
    if (now == "2" && twoAt < 0) twoAt = k;
    if (now == "1" && oneAt < 0) oneAt = k;
    if (sw::Time::timeScale() == 1.0f) runsAt = k;
  }
  EXPECT_EQ(twoAt, 46);
  EXPECT_EQ(oneAt, 91);
  EXPECT_EQ(runsAt, 137);
  EXPECT_FALSE(game::ExtInit::Instance->m_gamepause);
  EXPECT_FALSE(manager->GamepauseText->activeSelf());
  // The component is looked for one frame later than the flag and the holder, which must already
  // have changed on the frame that restarts the clock.
  Step(1);
  EXPECT_EQ(manager->GamepauseText->GetComponent<game::GamePause>(), nullptr);
}

TEST_F(Countdown, OneLongFrameShowsTwoThenOne) {
  StepToStart();
  // A single frame of 2.0 s lies beyond 0.7533 and 1.5067 but before 2.26. The countdown may
  // advance by one digit a frame, so the 2 is still shown and the 1 waits for the next ordinary
  // frame.
  sw::World::Get().Frame(2.0, {});  // past both points, short of the end
  EXPECT_EQ(SpriteName(digit), "2");
  Step(1);
  EXPECT_EQ(SpriteName(digit), "1");
}

// The pause button over the countdown takes a finger as it takes Escape: the countdown is
// called off and the panel comes back (the countdown's cover keeps every other touch away).
TEST_F(Countdown, APauseByKeyOrByTouchCallsItOff) {
  for (const bool touch : {false, true}) {
    SCOPED_TRACE(touch ? "a touch on the pause button" : "Escape");
    StepToStart();
    Step(10);
    ASSERT_TRUE(manager->GamepauseText->activeSelf());
    if (touch) {
      auto* rt = At("Canvas/PauseButton")->GetComponent<sw::RectTransform>();
      const sw::Rect r = rt->CanvasRect();
      const float k = rt->canvas()->ScaleFactor();
      const float x = (r.x + r.w / 2) * k, y = (r.y + r.h / 2) * k;
      Press(x, y);
      Release(x, y);
    } else {
      PressKey("Escape");
    }
    EXPECT_TRUE(manager->GamePause->activeSelf()) << "the panel is back";
    EXPECT_FALSE(manager->GamepauseText->activeSelf()) << "the countdown is off";
    EXPECT_EQ(sw::Time::timeScale(), 0.0f);
    Click("Canvas/PausePanel/Window/Resume");  // and again from the countdown
  }
}

TEST(CountdownIdle, WithoutTheResumeFlagItWaitsForever) {
  Boot();
  Load("GAMEPLAY");
  Step(5);
  sw::Object* holder = game::Manager::current->GamepauseText.get();
  holder->SetActive(true);
  // With the holder active and the component added by hand, the missing flag is what keeps the
  // countdown from starting. It is cleared before the component is added, so no frame runs with it
  // set.
  game::ExtInit::Instance->m_gamepause = false;
  sw::Object* digit = game::Manager::current->texts.get();
  digit->GetComponent<sw::Image>()->sprite = nullptr;
  auto* c = holder->AddComponent<game::GamePause>();
  // 300 frames are 5 s, more than twice the 2.26 s of a whole countdown. Comparing with the
  // pointer c shows that the same component is still there, and the empty sprite name shows that
  // no digit was drawn in that time.
  Step(300);
  EXPECT_EQ(holder->GetComponent<game::GamePause>(), c);
  EXPECT_TRUE(holder->activeSelf());
  EXPECT_EQ(SpriteName(digit), "");
}

// ---------------------------------------------------------------- tips

TEST(Tips, OneAtATimeAndInGameTime) {
  Boot(Fixtures());
  Load("NAV_BRIDGE");
  Step(1);
  game::TipMessage* tips = game::TipMessage::Intance();
  ASSERT_EQ(tips, game::TipMessage::Intance()) << "made once";
  // This reference is used again after the scene change below, so the test relies on the tip's
  // object outliving the scene it was made in.
  sw::Object& shown = tips->tip->object();
  EXPECT_FALSE(shown.activeSelf());
  tips->Tip("first", 2);
  tips->Tip("second", 2);
  EXPECT_TRUE(shown.activeSelf());
  EXPECT_EQ(tips->tip->text, "first") << "a tip asked for while one shows is dropped";
  // A tip of 2 s lasts 120 frames. After 110 it must still be up, and after 15 more, 125 in all,
  // it must be gone; the margins keep the test off the exact last frame.
  Step(110);
  EXPECT_TRUE(shown.activeSelf());
  Step(15);
  EXPECT_FALSE(shown.activeSelf());

  // Survives a scene load; with the clock stopped it stays until game time has passed.
  Load("NAV_BRIDGE2");
  tips->Tip("stopped", 2);
  // 600 frames with the clock stopped are 10 s of real time, five times the tip's length, and use
  // up none of it. The full 2 s therefore still have to pass once the scale is 1 again, which the
  // 125 frames below cover.
  sw::Time::SetTimeScale(0);
  Step(600);
  EXPECT_TRUE(shown.activeSelf());
  sw::Time::SetTimeScale(1);
  Step(125);
  EXPECT_FALSE(shown.activeSelf());
}

// ---------------------------------------------------------------- sound and settings

TEST(Sound, SwitchReportsStoresAndRelabels) {
  Boot();
  Load("HOME");
  Step(2);
  sw::Text* label = At("Canvas/Top/Sound/Label")->GetComponent<sw::Text>();
  EXPECT_EQ(sw::AudioListener::volume(), 1.0f) << "unset reads as sound on";
  EXPECT_EQ(label->text, game::Translator::Translate("AUDIOON"));
  EXPECT_NE(label->text, "AUDIOON") << "the texts are loaded";
  // Messages sent while the scene loaded are dropped here, so that the list compared at the end
  // holds just what the two presses sent.
  Sent().clear();
  Click("Canvas/Top/Sound");
  EXPECT_EQ(sw::AudioListener::volume(), 0.0f);
  EXPECT_EQ(sw::Prefs::GetInt("audio", 1), 0);
  EXPECT_EQ(label->text, game::Translator::Translate("AUDIOOFF"));
  EXPECT_EQ(SpriteName(At("Canvas/Top/Sound")), "icon-sound-off");
  sw::Text* panelLabel = At("Canvas/SettingsPanel/Music/Label/Text")->GetComponent<sw::Text>();
  // The pressed button's own label is checked straight after the click, while the settings panel's
  // copy is given one frame to follow.
  Step(1);
  EXPECT_EQ(panelLabel->text, game::Translator::Translate("AUDIOOFF")) << "the panel shows it too";
  EXPECT_EQ(SpriteName(At("Canvas/SettingsPanel/Music/Icon")), "icon-sound-off");
  Click("Canvas/SettingsPanel/Music");
  Step(1);
  EXPECT_EQ(panelLabel->text, game::Translator::Translate("AUDIOON"));
  EXPECT_EQ(label->text, game::Translator::Translate("AUDIOON"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CloseAudio", "OpenAudio"}));
  EXPECT_EQ(sw::Prefs::GetInt("audio", 0), 1);

  Boot();
  // The saved switch is written before HOME loads, because this half checks that the scene picks
  // up a stored 0 by itself, with no button pressed.
  sw::Prefs::SetInt("audio", 0);
  Load("HOME");
  Step(2);
  EXPECT_EQ(sw::AudioListener::volume(), 0.0f);
  EXPECT_EQ(At("Canvas/Top/Sound/Label")->GetComponent<sw::Text>()->text,
            game::Translator::Translate("AUDIOOFF"));
}

TEST(Settings, PanelComesInAfterHomeGoesOutAndBack) {
  Boot();
  Load("HOME");
  // The entrance animation has to be over before the resting places are read. Positions taken in
  // mid-slide would be wrong goals for the exact comparisons at the end.
  Step(90);
  auto* panel = At("Canvas/SettingsPanel")->GetComponent<sw::RectTransform>();
  auto* logo = At("Canvas/Logo")->GetComponent<sw::RectTransform>();
  // Both places are copied, not referred to, since the transforms move during the test and these
  // values are what they must come back to.
  const sw::Vec2 away = panel->anchoredPosition, logoHome = logo->anchoredPosition;
  const float sky = game::FadingGroup::transparency();
  Sent().clear();
  Click("Canvas/Bottom/Settings");
  EXPECT_EQ(Sent(), std::vector<std::string>{"OpenSettingPanel"});
  Step(10);
  EXPECT_EQ(panel->anchoredPosition.y, away.y) << "waits for the home screen to go";
  // Within 240 frames, 4 s, the panel has to come near its place. The checks after it show that
  // the logo moved out while sky and scene stayed, so the panel is an overlay on HOME and not a
  // scene of its own.
  ASSERT_TRUE(StepUntil([&] { return panel->anchoredPosition.y < 100; }, 240));
  EXPECT_NE(logo->anchoredPosition.y, logoHome.y) << "home went out";
  EXPECT_EQ(game::FadingGroup::transparency(), sky) << "the sky stays";
  EXPECT_EQ(sw::World::Get().activeScene(), "HOME");
  Step(60);
  Sent().clear();
  Click("Canvas/SettingsPanel/Close");
  EXPECT_EQ(Sent(), std::vector<std::string>{"CloseSettingPanel"});
  // The comparison is exact, so both animations must end on their stored end points; one that
  // stopped a fraction short would run into the 300-frame limit and fail.
  ASSERT_TRUE(StepUntil(
      [&] { return panel->anchoredPosition.y == away.y && logo->anchoredPosition.y == logoHome.y; },
      300))
      << "panel away and home back";
}

// Each of the panel's parts sits inside it and clear of the others; each button's picture
// clear of its words.
TEST(Settings, PanelPartsDoNotOverlap) {
  Boot();
  Load("HOME");
  Step(2);
  // ASSERT_ cannot be used in a lambda that returns a value, so a missing object is reported by
  // EXPECT_ and an empty rectangle stands in for it, which lets the remaining parts be checked
  // too.
  const auto rect = [](const std::string& path) {
    sw::Object* o = At(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<sw::RectTransform>()->CanvasRect() : sw::Rect{};
  };
  // Two rectangles are apart when one ends before the other begins on at least one axis. Touching
  // counts as apart: a part from 0 to 10 and one starting at 10 pass, because the comparisons use
  // <=.
  const auto apart = [](sw::Rect a, sw::Rect b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
  };
  const std::string panel = "Canvas/SettingsPanel/";
  const sw::Rect whole = rect("Canvas/SettingsPanel");
  const std::vector<std::string> parts = {"Title",     "Music",   "Vibrate",
                                          "RemoveAds", "Ranking", "About"};
  for (size_t i = 0; i < parts.size(); ++i) {
    const sw::Rect r = rect(panel + parts[i]);
    EXPECT_TRUE(r.x >= whole.x && r.y >= whole.y && r.x + r.w <= whole.x + whole.w &&
                r.y + r.h <= whole.y + whole.h)
        << parts[i] << " inside the panel";
    // Starting at i + 1 compares each pair once and no part with itself: six parts give 15 pairs.
    for (size_t j = i + 1; j < parts.size(); ++j)
      EXPECT_TRUE(apart(r, rect(panel + parts[j]))) << parts[i] << " and " << parts[j];
  }
  for (const char* sw : {"Music", "Vibrate"}) {
    const std::string b = panel + sw;
    EXPECT_TRUE(apart(rect(b + "/Icon"), rect(b + "/Label"))) << sw;
  }
}

// The Install button is on the panel only while the device offers to install the game, in the
// place of the about line and clear of the rest; a press asks once, and the spent offer (or the
// game installed) takes it away again. No installer (the desktop): never there.
TEST(Settings, InstallShowsOnlyWhileTheDeviceOffersIt) {
  struct Offer {
    bool open = true;
    int asked = 0;
  } offer;
  struct Uninstall {
    ~Uninstall() { sw::Device::SetInstaller({}); }
  } uninstall;
  const auto shown = [](const char* part) {
    return At(std::string("Canvas/SettingsPanel/") + part)->activeSelf();
  };
  Boot();
  Load("HOME");
  Step(2);
  EXPECT_FALSE(shown("Install"));
  EXPECT_TRUE(shown("About"));

  sw::Device::SetInstaller({[&] { return offer.open; },
                            [&] {
                              ++offer.asked;
                              offer.open = false;  // the browser's offer can be used once
                            }});
  Step(1);
  ASSERT_TRUE(shown("Install"));
  EXPECT_FALSE(shown("About"));
  const auto rect = [](const std::string& part) {
    return At("Canvas/SettingsPanel/" + part)->GetComponent<sw::RectTransform>()->CanvasRect();
  };
  const sw::Rect install = rect("Install");
  const sw::Rect whole =
      At("Canvas/SettingsPanel")->GetComponent<sw::RectTransform>()->CanvasRect();
  EXPECT_TRUE(install.x >= whole.x && install.y >= whole.y &&
              install.x + install.w <= whole.x + whole.w &&
              install.y + install.h <= whole.y + whole.h);
  for (const char* other : {"Title", "Music", "Vibrate", "Ghost", "RemoveAds", "Ranking"}) {
    const sw::Rect r = rect(other);
    EXPECT_TRUE(r.y >= install.y + install.h || install.y >= r.y + r.h) << other;
  }
  Click("Canvas/SettingsPanel/Install");
  EXPECT_EQ(offer.asked, 1);
  EXPECT_FALSE(shown("Install")) << "the offer is spent";
  EXPECT_TRUE(shown("About"));
  Click("Canvas/SettingsPanel/Install");
  EXPECT_EQ(offer.asked, 1) << "a hidden button asks nothing";

  offer.open = true;  // offered again, then installed from the browser's own menu
  Step(1);
  EXPECT_TRUE(shown("Install"));
  offer.open = false;
  Step(1);
  EXPECT_FALSE(shown("Install"));
  EXPECT_TRUE(shown("About"));
}

// ---------------------------------------------------------------- characters

class Characters : public ::testing::Test {
 protected:
  // Loads the character screen anew and takes fresh pointers into it. These go stale with the next
  // scene load, which is why a test that visits the screen several times calls SetUp again for
  // each case. The price is read from the game, so the tests hold for whatever price is
  // configured.
  void SetUp() override {
    Boot();
    Load("CHARACTERS");
    Step(60);
    carousel = At("Carousel")->GetComponent<game::Character>();
    selector = game::SelectCharacter::current.get();
    ASSERT_NE(carousel, nullptr);
    ASSERT_NE(selector, nullptr);
    price = game::ExtInit::Instance->characterPrice;
  }
  // The carousel is a world sprite with a SpriteRenderer, so SpriteName, which reads an Image,
  // would give an empty string here.
  std::string Shown() const {
    return carousel->object().GetComponent<sw::SpriteRenderer>()->sprite->name;
  }
  bool BuyShows() const { return selector->buy->object().activeSelf(); }
  bool ChooseShows() const { return selector->choose->object().activeSelf(); }
  game::Character* carousel = nullptr;
  game::SelectCharacter* selector = nullptr;
  int price = 0;
};

// Sprite names carry the suffix "-up" while the chosen character's name goes without it. The
// default one counts as owned from the start, with 1 stored under "character" plus its name, and
// so the screen offers Choose and not Buy although the price label is filled in.
TEST_F(Characters, ListStartsWithTheDefaultAndTheScreenOpensOnIt) {
  ASSERT_EQ(carousel->characters.size(), 5u);
  EXPECT_EQ(carousel->characters[0]->name, "0walter-up");
  EXPECT_EQ(Shown(), "0walter-up");
  EXPECT_EQ(game::SelectCharacter::character, "0walter");
  EXPECT_EQ(sw::Prefs::GetInt("character0walter"), 1);
  EXPECT_FALSE(BuyShows());
  EXPECT_TRUE(ChooseShows());
  EXPECT_EQ(selector->label->text, std::to_string(price));
}

TEST_F(Characters, CarouselWrapsBothWays) {
  // Four cases cover the two ends and a step each way in the middle: next from 4 of 5 gives 0,
  // previous from 0 gives 4. With a single sprite both directions must land on 0 again.
  struct Case {
    size_t sprites;
    int start;
    bool next;
    int expected;
  } cases[] = {{5, 4, true, 0},  {5, 0, false, 4}, {5, 2, true, 3},
               {5, 2, false, 1}, {1, 0, true, 0},  {1, 0, false, 0}};
  // A copy is needed, because the loop shortens the carousel's own list and the next case restores
  // it from here.
  const auto all = carousel->characters;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sprites) + " sprites from " + std::to_string(c.start) +
                 (c.next ? " next" : " previous"));
    carousel->characters.assign(all.begin(), all.begin() + long(c.sprites));
    game::Character::SetIndex(c.start);
    c.next ? carousel->Next() : carousel->Previous();
    // Both start at 0, the resting place, and keep the farthest points reached to the left and to
    // the right over 60 frames. The start and end of the slide alone would not tell on which side
    // the picture left.
    float lowest = 0, highest = 0;
    for (int i = 0; i < 60; ++i) {
      Step(1);
      lowest = std::min(lowest, carousel->object().position().x);
      highest = std::max(highest, carousel->object().position().x);
    }
    EXPECT_EQ(game::Character::CurrentIndex(), c.expected);
    EXPECT_EQ(Shown(), all[size_t(c.expected)]->name);
    EXPECT_EQ(game::SelectCharacter::character + "-up", all[size_t(c.expected)]->name);
    // Out one side, in from the other, and back in the middle.
    EXPECT_LT(c.next ? lowest : -highest, -4.0f);
    // The signs mirror the check for the backward direction. Next must go beyond -4 and also show
    // up beyond 4; for previous, a highest of 6 becomes -6, which is below -4, so one pair of
    // comparisons serves both ways.
    EXPECT_GT(c.next ? highest : -lowest, 4.0f);
    EXPECT_NEAR(carousel->object().position().x, 0, 1e-3);
  }
}

TEST_F(Characters, PurchaseNeedsTheFullPrice) {
  // The character is set directly, without the carousel, so UpdateButton has to be called by hand
  // to bring Buy and Choose in line with its ownership.
  game::SelectCharacter::character = "1marina";
  selector->UpdateButton();
  EXPECT_TRUE(BuyShows());
  EXPECT_FALSE(ChooseShows());

  // One diamond short is the closest refusal. Nothing may change: the balance stays, no ownership
  // key is written, Buy remains, and a tip gives the answer.
  sw::Prefs::SetInt("diamonds", price - 1);
  selector->BuyCharacter();
  game::TipMessage* tips = game::TipMessage::intance.get();
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(tips->tip->object().activeSelf());
  EXPECT_EQ(tips->tip->text, "钻石不足!");
  EXPECT_EQ(sw::Prefs::GetInt("diamonds"), price - 1);
  EXPECT_FALSE(sw::Prefs::HasKey("character1marina"));
  EXPECT_TRUE(BuyShows());

  // The refusal's tip has to run out first. Otherwise the check that the successful purchase shows
  // no tip would find the old one still up.
  Step(130);
  // Exactly the price must be enough, and the balance ends at 0. Together with the refusal at
  // price - 1 this pins the limit on both sides.
  sw::Prefs::SetInt("diamonds", price);
  selector->BuyCharacter();
  EXPECT_FALSE(tips->tip->object().activeSelf());
  EXPECT_EQ(sw::Prefs::GetInt("diamonds"), 0);
  EXPECT_EQ(sw::Prefs::GetInt("character1marina"), 1);
  EXPECT_FALSE(BuyShows());
  EXPECT_TRUE(ChooseShows());
}

// The badge on the character screen shows the saved balance from the frame it changes on:
// after a purchase, and after a write from elsewhere (the video reward's five diamonds).
TEST_F(Characters, TheDiamondBadgeFollowsTheSavedCount) {
  const auto labels = sw::World::Get().FindObjectsOfType<game::Diamonds>();
  // With exactly one such label on the screen, labels[0] is surely the badge and not some second
  // counter.
  ASSERT_EQ(labels.size(), 1u);
  sw::Text* badge = labels[0]->GetComponent<sw::Text>();
  ASSERT_NE(badge, nullptr);
  sw::Prefs::SetInt("diamonds", 100);
  Step(1);
  EXPECT_EQ(badge->text, "100");
  game::SelectCharacter::character = "1marina";
  selector->BuyCharacter();
  ASSERT_EQ(sw::Prefs::GetInt("diamonds"), 100 - price);
  Step(1);
  EXPECT_EQ(badge->text, std::to_string(100 - price));
  // This write goes past the purchase code entirely, so the badge can be right only if it reads
  // the saved value itself and does not wait to be told by BuyCharacter.
  sw::Prefs::SetInt("diamonds", 100 - price + 5);
  Step(1);
  EXPECT_EQ(badge->text, std::to_string(100 - price + 5));
}

// A second visit opens on the character chosen the first time, and the carousel steps from it.
TEST_F(Characters, TheCarouselStepsFromTheCharacterItShows) {
  struct Case {
    int chosen;  // by steps of Next on the first visit
    bool next;   // the first step of the second visit
    int expected;
  } cases[] = {{2, true, 3}, {2, false, 1}, {4, true, 0}, {1, false, 0}, {0, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("chosen " + std::to_string(c.chosen) + (c.next ? ", next" : ", previous"));
    // Each case needs the first visit again from its start, with carousel and selector pointing
    // into the scene just loaded.
    SetUp();
    const auto all = carousel->characters;
    for (int i = 0; i < c.chosen; ++i) {
      carousel->Next();
      // The slide is given its 60 frames before the next step is asked for, so that each call of
      // Next counts as one full step.
      Step(60);
    }
    ASSERT_EQ(Shown(), all[size_t(c.chosen)]->name);
    selector->Select("HOME");
    ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "HOME"; }, 200));
    // Meanwhile the index is somewhere else: a visit that browsed without choosing.
    game::Character::SetIndex((c.chosen + 2) % 5);
    // With character 4 chosen the index is now (4 + 2) % 5 = 1. A visit that trusted it would step
    // on to 2, whereas stepping from the character shown gives 0, so each case tells the two
    // apart.
    Load("CHARACTERS");
    Step(2);
    // The earlier pointer belongs to the scene that was left; the new visit has its own carousel.
    carousel = At("Carousel")->GetComponent<game::Character>();
    ASSERT_EQ(Shown(), all[size_t(c.chosen)]->name);
    c.next ? carousel->Next() : carousel->Previous();
    Step(60);
    EXPECT_EQ(Shown(), all[size_t(c.expected)]->name);
    EXPECT_EQ(game::SelectCharacter::character + "-up", all[size_t(c.expected)]->name);
  }
}

// The stored value is 2, not the 1 that a purchase writes. The buttons accept it as owned, while
// the logged line still says False, and the test holds both results as they are.
TEST_F(Characters, AnyStoredOwnershipShowsChoose) {
  LogCapture log;
  sw::Prefs::SetInt("character2captain", 2);
  game::SelectCharacter::character = "2captain";
  selector->UpdateButton();
  EXPECT_FALSE(BuyShows());
  EXPECT_TRUE(ChooseShows());
  EXPECT_TRUE(log.Has("character2captain = False"));
}

TEST_F(Characters, ChoosingSetsTheNextDiveAndTheNextVisit) {
  game::SelectCharacter::character = "3robo";
  // Cleared so that the one message expected below is surely sent by Select itself. The next
  // dive's character is checked at once, before the scene change has had a frame to run.
  Sent().clear();
  selector->Select("HOME");
  EXPECT_EQ(game::Player::character, "3robo");
  EXPECT_EQ(Sent(), std::vector<std::string>{"CloseSelectCharacter"});
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "HOME"; }, 200));
  Load("CHARACTERS");
  Step(2);
  EXPECT_EQ(game::SelectCharacter::character, "3robo");
  // Fetched anew by its path, since the fixture's pointer was taken on the first visit.
  EXPECT_EQ(At("Carousel")->GetComponent<sw::SpriteRenderer>()->sprite->name, "3robo-up");
  EXPECT_EQ(sw::Prefs::GetString("chosenCharacter"), "3robo");
}

TEST(CharacterMemory, ARestartKeepsTheChosenDiverWhileItIsOwned) {
  struct Case {
    const char* saved;
    int owned;
    const char* expected;
  };
  // The saved name is used only when it is owned and known: "3robo" with 0 stored falls back to
  // the default, and so does "9nobody", which has an ownership entry but no such character in the
  // list.
  for (const Case& c : {Case{"3robo", 1, "3robo"}, Case{"3robo", 0, "0walter"},
                        Case{"9nobody", 1, "0walter"}, Case{"", 0, "0walter"}}) {
    SCOPED_TRACE(c.saved);
    Boot();  // a new start of the program, on the same saves
    sw::Prefs::SetString("chosenCharacter", c.saved);
    sw::Prefs::SetInt(std::string("character") + c.saved, c.owned);
    // Both saves must be in place before HOME loads, because the game takes the diver from them on
    // the way in. The character screen is loaded afterwards to show that it agrees with the dive.
    Load("HOME");
    Step(2);
    EXPECT_EQ(game::Player::character, c.expected);
    Load("CHARACTERS");
    Step(2);
    EXPECT_EQ(game::SelectCharacter::character, c.expected) << "the screen opens on it";
  }
}

// ---------------------------------------------------------------- share picture

class SharePicture : public ::testing::Test {
 protected:
  static constexpr int W = 200, H = 100;
  // Builds a small picture and eleven flat glyphs in place of the game's art, so that each
  // expected pixel can be worked out by hand. Indices 0 to 9 are the digits and 10 is the unit
  // drawn behind them.
  void SetUp() override {
    Boot(Fixtures());
    // The alpha of 0.5 matters: on an opaque background the blending test could not tell whether
    // the background's own alpha is taken into account.
    background = {0.2f, 0.4f, 0.6f, 0.5f};
    auto bg = std::make_shared<sw::Texture>(W, H);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) bg->SetPixel(x, y, background);
    game::Helper::shareTexture = bg;
    game::Helper::spriteNumbers.clear();
    for (int k = 0; k <= 10; ++k) {
      auto t = std::make_shared<sw::Texture>(10, 20);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) t->SetPixel(x, y, Glyph(k));
      auto s = std::make_shared<sw::Sprite>();
      s->texture = t;
      s->rect = {0, 0, 10, 20};
      s->name = std::to_string(k);
      game::Helper::spriteNumbers.push_back(s);
    }
    // The glyph 1 is see-through on its left half, with one half-transparent pixel.
    auto& one = *game::Helper::spriteNumbers[1]->texture;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 5; ++x) one.SetPixel(x, y, {0, 0, 0, 0});
    // This pixel lies in the left column of the glyph's visible half. In the picture for 1, where
    // the glyph starts at x 90 and row 65, it lands at x 95, row 75.
    one.SetPixel(5, 10, {1, 0, 0, 0.5f});
    // The number sits a quarter up the picture: rows 65..84 counted from the top.
    game::Helper::portionY = 0.25f;
  }
  // Each glyph gets a colour of its own. Neighbouring numbers differ by 0.1 in red and in blue,
  // ten times the tolerance of ExpectColor, so a digit drawn in another's place is noticed.
  static sw::Color Glyph(int k) { return {k / 10.0f, 1.0f, 1 - k / 10.0f, 1}; }
  static void ExpectColor(const sw::Color& got, const sw::Color& want) {
    EXPECT_NEAR(got.r, want.r, 0.01);
    EXPECT_NEAR(got.g, want.g, 0.01);
    EXPECT_NEAR(got.b, want.b, 0.01);
    EXPECT_NEAR(got.a, want.a, 0.01);
  }
  sw::Color background;
};

TEST_F(SharePicture, DigitsThenTheUnitRightAlignedAroundTheCentre) {
  // With the right edge at 130 and a step of 20, the unit covers x 120..129, the 5 covers 100..109
  // and the 4 covers 80..89. The probes sit in the middle of each glyph, in the gap 110..119 and
  // just left of the 4.
  auto pic = game::Helper::Create(45);
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->width, W);
  // Estimate: 3 glyphs × (10 + 10) = 60 wide, right edge at 100 + 30; glyphs from the right.
  ExpectColor(pic->GetPixel(125, 75), Glyph(10));
  ExpectColor(pic->GetPixel(105, 75), Glyph(5));
  ExpectColor(pic->GetPixel(85, 75), Glyph(4));
  ExpectColor(pic->GetPixel(115, 75), background);  // the spacing
  ExpectColor(pic->GetPixel(85, 60), background);   // above the baseline row band
  ExpectColor(pic->GetPixel(85, 90), background);
  ExpectColor(pic->GetPixel(75, 75), background);
  EXPECT_EQ(game::Helper::Create(-45)->rgba, pic->rgba) << "the sign is not drawn";
  // The background itself is untouched.
  ExpectColor(game::Helper::shareTexture->GetPixel(125, 75), background);
}

TEST_F(SharePicture, ANumberTooLongForThePictureIsCutAtItsEdges) {
  // Both limits have ten digits, which with the unit make 11 glyphs, or 220 against a width of
  // 200, so drawing must stop at the borders. INT_MIN has no positive counterpart in an int, so
  // dropping its sign by plain negation would overflow.
  for (int n : {INT_MIN, INT_MAX}) {
    auto pic = game::Helper::Create(n);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->width, W);
    EXPECT_EQ(pic->height, H);
  }
}

TEST_F(SharePicture, ZeroIsALoneDigit) {
  auto pic = game::Helper::Create(0);
  ASSERT_NE(pic, nullptr);
  // A lone glyph is 20 wide with its spacing, so the right edge is 100 + 10 and the 0 covers x
  // 100..109. The background at 125 and at 95 shows that no unit follows and that no second glyph
  // precedes.
  ExpectColor(pic->GetPixel(105, 75), Glyph(0));
  ExpectColor(pic->GetPixel(125, 75), background);
  ExpectColor(pic->GetPixel(95, 75), background);
}

// The three cases of alpha, all on row 75. For the half-transparent pixel the glyph weighs 0.5 and
// the background 0.5 × 0.5 = 0.25, giving alpha 0.75; the colours are divided by that, so red is
// (0.5 + 0.05) / 0.75 = 0.733, green 0.133 and blue 0.2.
TEST_F(SharePicture, TransparentKeepsOpaqueReplacesPartialBlends) {
  auto pic = game::Helper::Create(1);  // glyph 1 at x 90..99, the unit at 110..119
  ASSERT_NE(pic, nullptr);
  ExpectColor(pic->GetPixel(92, 75), background);
  ExpectColor(pic->GetPixel(97, 75), Glyph(1));  // alpha 1 as well
  // The half-transparent pixel (row 10 of 20 from the top) over the half-transparent background.
  ExpectColor(pic->GetPixel(95, 75), {(0.5f + 0.2f * 0.25f) / 0.75f, (0.4f * 0.25f) / 0.75f,
                                      (0.6f * 0.25f) / 0.75f, 0.75f});
  ExpectColor(pic->GetPixel(115, 75), Glyph(10));
}

TEST(SharePictureAssets, TheGameDrawsTheHeightOnItsCard) {
  Boot();
  Load("HOME");
  Step(2);
  // Here the game's own art is used, ten digits and the unit. The exact pixels are left to the
  // tests above; this one asks only that the glyphs are loaded and that drawing changes the card.
  ASSERT_EQ(game::Helper::spriteNumbers.size(), 11u);
  auto pic = game::Helper::Create(123);
  ASSERT_NE(pic, nullptr);
  EXPECT_NE(pic->rgba, game::Helper::shareTexture->rgba);
}

// ---------------------------------------------------------------- labels and layout

TEST(Labels, KeysTextsAndFonts) {
  Boot(Fixtures());
  // The keys are set before the scene loads, and no frame is stepped afterwards, so the labels
  // must take their texts during the load itself.
  sw::Localization::Set("zh-CHS", "K_A", "x");
  sw::Localization::Set("zh-CHS", "K_B", "y");
  Load("NAV_LABELS");
  auto text = [](const char* p) {
    return At(std::string("Canvas/") + p)->GetComponent<sw::Text>();
  };
  // A missing key shows as the key itself, and several keys are joined without a separator: "x"
  // and "y" give "xy". Localize reports the same miss as an empty optional, so callers can tell a
  // miss from a text.
  EXPECT_EQ(text("Missing")->text, "NO_SUCH_KEY");
  EXPECT_TRUE(text("Missing")->upperCase);
  EXPECT_EQ(text("Two")->text, "xy");
  EXPECT_EQ(text("None")->text, "");
  EXPECT_NE(text("Forced")->font, nullptr);
  EXPECT_EQ(text("Two")->font, game::ExtInit::Instance->font);
  EXPECT_EQ(game::Translator::Translate("NO_SUCH_KEY"), "NO_SUCH_KEY");
  EXPECT_FALSE(game::StringExtensions::Localize("NO_SUCH_KEY").has_value());
  EXPECT_EQ(game::StringExtensions::Localize("K_A"), "x");
}

TEST(Labels, BothLanguagesHaveEveryKey) {
  Boot();
  for (const char* key : {"AUDIOON", "AUDIOOFF", "SHAREDEC", "TAVRINTITLE"}) {
    for (const char* lang : {"zh-CHS", "en"}) {
      sw::Localization::SetLanguage(lang);
      EXPECT_TRUE(game::StringExtensions::Localize(key).has_value()) << lang << " " << key;
    }
  }
  sw::Localization::SetLanguage("zh-CHS");
  EXPECT_NE(game::Translator::Translate("SHAREDEC").find('|'), std::string::npos);
  // Every key a label of the game's scenes asks for exists in both languages.
  for (const std::string& scene : sw::SceneLibrary::SceneNames()) {
    // A new start for each scene keeps the language switched in the inner loop, and the objects of
    // the scene before, out of the next one.
    Boot();
    Load(scene);
    for (auto& o : sw::World::Get().objects())
      for (auto* t : o->GetComponents<game::Translator>())
        for (const std::string& key : t->keys)
          for (const char* lang : {"zh-CHS", "en"}) {
            sw::Localization::SetLanguage(lang);
            EXPECT_TRUE(game::StringExtensions::Localize(key).has_value())
                << scene << " " << o->Path() << " " << lang << " " << key;
          }
  }
}

// The gameplay scene and the ladders it builds show no fixed Chinese: every label with words
// takes them from the table, so under English the panels, the hint and the markers read English,
// and in Chinese they read exactly as written in the scene.
TEST(Labels, GameplayWordsComeFromTheTable) {
  auto hasNonAscii = [](const std::string& s) {
    // The bytes are read as unsigned because plain char may be signed, and then no byte would
    // compare as 0x80 or more. In UTF-8 each byte of a Chinese character is at least 0x80, so one
    // such byte is enough.
    for (unsigned char c : s)
      if (c >= 0x80) return true;
    return false;
  };
  for (const char* lang : {"zh-CHS", "en"}) {
    SCOPED_TRACE(lang);
    Boot();
    // The forced language is set after Boot and before Load, so that the labels wake with it
    // already in force.
    game::ExtInit::forcedLanguage = lang;
    Load("GAMEPLAY");
    Step(2);
    // The panels wake on their first showing; the markers' boards are shown by the run.
    for (const char* panel :
         {"Canvas/CheckpointPanel", "Canvas/ContinuePanel", "Canvas/PausePanel"})
      At(panel)->SetActive(true);
    std::vector<sw::Object*> labelled;
    for (auto& o : sw::World::Get().objects()) {
      auto* t = o->GetComponent<sw::Text>();
      if (!t) continue;
      // A text without a Translator cannot change with the language, so it may hold digits or
      // other plain ASCII but no Chinese.
      if (o->GetComponent<game::Translator>())
        labelled.push_back(o.get());
      else
        EXPECT_FALSE(hasNonAscii(t->text)) << o->Path() << ": \"" << t->text << "\" is fixed";
    }
    std::vector<sw::Text*> translated;
    // Labels are switched on after the walk over the world's objects is finished. Those under a
    // parent that is still off do not count as shown and are left out, and the minimum of ten
    // below keeps the test from passing on an almost empty list.
    for (sw::Object* o : labelled) {
      o->SetActive(true);
      if (o->activeInHierarchy()) translated.push_back(o->GetComponent<sw::Text>());
    }
    ASSERT_GE(translated.size(), 10u) << "the hint, nine panel labels and the markers";
    for (sw::Text* t : translated) {
      const std::string& path = t->object().Path();
      const bool english = std::string(lang) == "en";
      // Comparing for inequality covers both languages in one line: under English the text must
      // have no such byte, and under Chinese it must have at least one.
      EXPECT_NE(hasNonAscii(t->text), english) << path << ": \"" << t->text << "\"";
    }
  }
  // In Chinese the table gives back the scene's own words.
  Boot();
  Load("GAMEPLAY");
  Step(2);
  At("Canvas/ContinuePanel")->SetActive(true);
  EXPECT_EQ(At("Canvas/ContinuePanel/Window/Title")->GetComponent<sw::Text>()->text, "继续跳水？");
  EXPECT_EQ(At("Canvas/HUD/Tutorial/Hint")->GetComponent<sw::Text>()->text, "按住蹲下，松开起跳");
}

TEST(Layout, SharedFontSizeIsTheSmallestChosen) {
  Boot(Fixtures());
  Load("NAV_FONTS");
  // The expected size is measured, not written down: the Plain labels choose their sizes freely,
  // and the smallest of them is what the labels of the same names under Group must share.
  float smallest = 5000;
  for (const char* n : {"Wide", "Mid", "Narrow"})
    smallest = std::min(
        smallest, At(std::string("Canvas/Plain/") + n)->GetComponent<sw::Text>()->ForceLayout());
  ASSERT_LT(smallest, 90.0f);
  Step(1);
  for (const char* n : {"Wide", "Mid", "Narrow"}) {
    auto* t = At(std::string("Canvas/Group/") + n)->GetComponent<sw::Text>();
    EXPECT_EQ(t->fontSize, smallest) << n;
    // Automatic sizing must be off afterwards, or the next layout would let each label choose a
    // size of its own again.
    EXPECT_FALSE(t->autoSize);
  }
  auto* hidden = At("Canvas/Group/Hidden")->GetComponent<sw::Text>();
  EXPECT_TRUE(hidden->autoSize) << "inactive labels are left out";
  EXPECT_EQ(At("Canvas/Huge/A")->GetComponent<sw::Text>()->fontSize, 5000);
  EXPECT_EQ(At("Canvas/Huge/B")->GetComponent<sw::Text>()->fontSize, 5000);
}

TEST(Layout, TabletsGetTheirOwnPlaceAndScale) {
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    Boot(Fixtures());
    // The device kind is set between Boot and Load, and no frame is stepped, so place and scale
    // must be settled by the time the load returns.
    game::Helper::_isIpad = tablet;
    Load("NAV_IPAD");
    const sw::Vec3 moved = At("Parent/Moved")->position();
    const sw::Vec3 scaled = At("Parent/Scaled")->localScale;
    const sw::Vec3 other = At("Parent/Other")->position();
    if (tablet) {
      EXPECT_NEAR(moved.x, 0, 1e-4);
      EXPECT_NEAR(moved.y, 2, 1e-4);
      EXPECT_EQ(scaled.x, 0.5f);
    } else {
      EXPECT_NEAR(moved.x, 5, 1e-4);
      EXPECT_EQ(scaled.x, 1.0f);
    }
    EXPECT_NEAR(other.x, 5, 1e-4) << "an unknown kind changes nothing";
  }
}

// Where a label's words or an image stand across the canvas: [left, right] in canvas units.
std::pair<float, float> Across(sw::Object* o) {
  const sw::Rect r = o->GetComponent<sw::RectTransform>()->CanvasRect();
  auto* t = o->GetComponent<sw::Text>();
  if (!t) return {r.x, r.x + r.w};
  const float w = t->LayoutIn(*t->ResolvedFont(), r.w, r.h).width;
  const float left = t->hAlign == 0 ? r.x : t->hAlign == 2 ? r.x + r.w - w : r.x + (r.w - w) / 2;
  return {left, left + w};
}

// Words and pictures that stand side by side keep apart in both languages, and a label near the
// screen's edge stays off it: the steering hint's two halves leave the ladder between them
// clear, a price does not run into its diamond.
TEST(Layout, NeighboursKeepApartAndLabelsOffTheEdge) {
  struct Pair {
    const char* scene;
    const char* left;
    const char* right;  // null: `left` keeps `gap` from the screen's left edge
    float gap;          // canvas units (1080 across)
  } cases[] = {
      {"GAMEPLAY", "Canvas/HUD/SteerHint/Left/Words", "Canvas/HUD/SteerHint/Right/Words", 160},
      {"CHARACTERS", "Canvas/Actions/Buy/Label/Text", "Canvas/Actions/Buy/Icon", 8},
      {"CHARACTERS", "Canvas/Actions/Buy/Icon", "Canvas/Actions/Buy/Price", 8},
      {"HOME", "Canvas/Top/Sound/Label", nullptr, 24},
  };
  for (const char* lang : {"en", "zh-CHS"}) {
    for (const Pair& c : cases) {
      SCOPED_TRACE(std::string(lang) + " " + c.left);
      Boot();
      game::ExtInit::forcedLanguage = lang;
      Load(c.scene);
      Step(90);  // the screen's entrance is over
      sw::Object* a = At(c.left);
      ASSERT_NE(a, nullptr);
      if (auto* t = a->GetComponent<sw::Text>()) {
        // An empty label has no width and would keep any distance, so the comparison would pass
        // without showing anything.
        ASSERT_FALSE(t->text.empty());
      }
      if (!c.right) {
        EXPECT_GE(Across(a).first, c.gap);
        continue;
      }
      sw::Object* b = At(c.right);
      ASSERT_NE(b, nullptr);
      // The distance runs from the end of the left one to the start of the right one. It turns
      // negative when they overlap, so an overlap fails as well as too small a gap.
      EXPECT_GE(Across(b).first - Across(a).second, c.gap) << c.right;
    }
  }
}

// The ranking board is a table: on home and on the game over screen the heights of all ten rows
// start in one column, the tenth's two-digit rank included.
TEST(Layout, TheRankingsHeightsStandInOneColumn) {
  for (const char* scene : {"HOME", "GAMEOVER"}) {
    SCOPED_TRACE(scene);
    Boot();
    std::string stored;
    // The ten heights fall from 160 to 16 in steps of 16, so three-digit and two-digit heights
    // both occur, and the dates run from the 10th to the 19th.
    for (int i = 0; i < 10; ++i)
      stored +=
          (i ? ";" : "") + std::to_string(160 - 16 * i) + " 2026-12-" + std::to_string(10 + i);
    sw::Prefs::SetString("ranking", stored);
    // The board is full and its lowest height is 16, so a run of 1 cannot enter. Both scenes
    // therefore show the same ten rows.
    game::Distance::Value = 1;  // the game over's run is not among them
    Load(scene);
    Step(90);
    sw::World::Get().FindObjectOfType<game::RankingBoard>()->Open();
    Step(30);  // the panel's entrance is over
    float column = 0;
    for (int i = 0; i < 10; ++i) {
      sw::Object* row = At("Canvas/Ranking/Panel/Window/Row" + std::to_string(i));
      ASSERT_NE(row, nullptr);
      auto* t = row->GetComponent<sw::Text>();
      const std::string height = std::to_string(160 - 16 * i) + "M";
      ASSERT_EQ(t->text, std::to_string(i + 1) + ".  " + height);
      // Where the height starts: the row's words end where the height alone ends.
      const sw::Rect r = row->GetComponent<sw::RectTransform>()->CanvasRect();
      const float all = Across(row).second;
      const float alone = t->ResolvedFont()->Layout(height, r.w, r.h, t->Style()).width;
      // The end of the whole row less the width of the height alone is the place where the height
      // begins. The first row sets the column, and the others may differ from it by one canvas
      // unit at most.
      if (i == 0) column = all - alone;
      EXPECT_NEAR(all - alone, column, 1.0f) << t->text;
    }
  }
}

// ---------------------------------------------------------------- action buttons

TEST(Actions, RemoveAdsTurnsItsButtonOff) {
  Boot();
  Load("HOME");
  Step(2);
  auto* button = At("Canvas/Bottom/NoAds")->GetComponent<sw::Button>();
  auto* image = At("Canvas/Bottom/NoAds")->GetComponent<sw::Image>();
  // Half a second without a press shows that the button stays on by itself, so that its turning
  // off below is due to the press.
  Step(30);
  EXPECT_TRUE(button->interactable);
  Click("Canvas/Bottom/NoAds");
  EXPECT_EQ(sw::Prefs::GetInt("noads"), 1);
  ASSERT_TRUE(game::TipMessage::intance);
  EXPECT_TRUE(game::TipMessage::intance->tip->object().activeSelf()) << "the press is answered";
  EXPECT_EQ(game::TipMessage::intance->tip->text, game::Translator::Translate("NOADSDONE"));
  // The saved flag and the tip are there right after the click; the button needs one frame to
  // notice the flag, and the picture is then given 12 frames to fade to its alpha of 0.2.
  Step(1);
  EXPECT_FALSE(button->interactable);
  Step(12);
  EXPECT_NEAR(image->color.a, 0.2f, 1e-3);

  // A scene entered afterwards starts with it off and never runs the action.
  Boot(Fixtures());
  sw::Prefs::SetInt("noads", 1);
  Load("NAV_ACTIONS");
  Step(12);
  EXPECT_FALSE(At("Canvas/NoAds")->GetComponent<sw::Button>()->interactable);
  EXPECT_NEAR(At("Canvas/NoAds")->GetComponent<sw::Image>()->color.a, 0.2f, 1e-3);
}

TEST(Actions, ServicesWithoutCounterpartDoNothing) {
  Boot(Fixtures());
  Load("NAV_ACTIONS");
  Step(2);
  // One component serves for all the cases: the test swaps its action and calls Execute directly,
  // with no button or click in between.
  auto* call = At("Canvas/Any")->GetComponent<game::ExtCall>();
  using A = game::ExtCall::Action;
  for (A a : {A::Rate, A::ShowLeaderboard, A::Reserved5, A::MoreGames, A::Facebook, A::Twitter,
              A::ThanksComment, A::NoComment, A::CruelRefusedToComment, A::Home}) {
    SCOPED_TRACE(int(a));
    // The capture lives for one round, so each action starts with no lines. Captures must not
    // overlap, because the destructor of one clears the shared sink and would silence another that
    // is still alive.
    LogCapture log;
    Sent().clear();
    call->action = a;
    call->Execute();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(game::ExtCall::CrossPromoDone);
    EXPECT_FALSE(game::Manager::mustRecord);
  }
  call->action = A::CrossPromo;
  // CrossPromo is tried first with the flag set and then without it. The order matters, since
  // CrossPromoDone is true after a run that went through.
  sw::Prefs::SetInt("noads", 1);
  call->Execute();
  EXPECT_FALSE(game::ExtCall::CrossPromoDone) << "no cross-promotion without ads";
  sw::Prefs::SetInt("noads", 0);
  call->Execute();
  EXPECT_TRUE(game::ExtCall::CrossPromoDone);
  LogCapture log;
  call->action = A::Leaderboard;
  call->Execute();
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Warning, "准备开始展示排行榜了"));
  EXPECT_TRUE(log.HasAt(sw::LogLevel::Warning, "开始展示排行榜了"));
}

// ---------------------------------------------------------------- ranking

TEST(Ranking, KeepsTheTenBestBestFirstAndReadsPastDamage) {
  using Run = game::RankingBoard::Run;
  struct Case {
    const char* name;
    std::string stored;
    int height;
    std::string expected;
  };
  // A full board in its stored form: entries of height and date, a space between the two and a
  // semicolon between entries, the highest first.
  const std::string ten = "90 d1;80 d2;70 d3;60 d4;50 d5;40 d6;30 d7;20 d8;10 d9;5 d10";
  // The last two full-board cases meet at the limit. A 45 pushes out the 5, while a new 5 ties
  // with the last, ranks behind the older one and so falls off itself. The damaged entries are a
  // word for a height, an empty one, one without a date, a negative height and one with three
  // fields; just "40 ok" is kept.
  const Case cases[] = {
      {"first run", "", 16, "16 2026-01-01"},
      {"in the middle", "50 a;16 b", 33, "50 a;33 2026-01-01;16 b"},
      {"a tie goes after the older", "33 a", 33, "33 a;33 2026-01-01"},
      {"full, the last falls off", ten, 45,
       "90 d1;80 d2;70 d3;60 d4;50 d5;45 2026-01-01;40 d6;30 d7;20 d8;10 d9"},
      {"full, too low to enter", ten, 5, ten},
      {"no height, no entry", "16 a", 0, "16 a"},
      {"damaged entries are dropped", "x y;;16;-3 a;abc b;50 a b;40 ok", 20, "40 ok;20 2026-01-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    sw::Prefs::SetString("ranking", c.stored);
    game::RankingBoard::Record(c.height, "2026-01-01");
    const std::string now = sw::Prefs::GetString("ranking");
    // An unchanged board is not written again.
    EXPECT_EQ(now, c.expected == c.stored ? c.stored : c.expected);
  }
  // Parse puts the runs in order itself, so a board stored out of order is still read with the
  // best first.
  EXPECT_EQ(game::RankingBoard::Parse("7 a;9 b"), (std::vector<Run>{{9, "b"}, {7, "a"}}));
}

// A run is entered once, as it ends: the game-over screen shown again (back from the divers'
// screen, three times) adds no copies of it.
TEST(Ranking, TheRunEndedIsEnteredOnceAndTheButtonOpensTheBoard) {
  Boot();
  sw::DeviceInfo device = sw::Device::info();
  device.localDateTime = "2026-01-01 12:00:00";
  sw::Device::Set(device);
  sw::Prefs::SetString("ranking", "152 2026-12-24");
  Load("GAMEPLAY");
  Step(5);
  game::Distance::Value = 84;
  game::SceneLoader::current->GotoScene("GAMEOVER");
  ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEOVER"; }));
  Step(2);
  const std::string once = "152 2026-12-24;84 2026-01-01";
  EXPECT_EQ(sw::Prefs::GetString("ranking"), once) << "the run just ended, dated by the device";
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Step(60);
    Click("Canvas/Characters");
    ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "CHARACTERS2"; }));
    Step(60);
    Click("Canvas/Back");
    ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEOVER"; }));
    Step(2);
    EXPECT_EQ(sw::Prefs::GetString("ranking"), once);
  }
  Step(60);
  sw::Object* panel = At("Canvas/Ranking/Panel");
  EXPECT_FALSE(panel->activeSelf());
  Step(60);
  Click("Canvas/Leaderboard");
  EXPECT_TRUE(panel->activeSelf());
  auto text = [](const char* path) { return At(path)->GetComponent<sw::Text>()->text; };
  EXPECT_EQ(text("Canvas/Ranking/Panel/Window/Row0"), "1.  152M");
  EXPECT_EQ(text("Canvas/Ranking/Panel/Window/Date1"), "2026-01-01");
  EXPECT_EQ(text("Canvas/Ranking/Panel/Window/Row2"), "");
  EXPECT_FALSE(At("Canvas/Ranking/Panel/Window/Empty")->activeSelf());
  Click("Canvas/Ranking/Panel/Window/Close");
  EXPECT_FALSE(panel->activeSelf());

  // Home shows the same board and enters nothing; an empty one says so.
  Boot();
  Load("HOME");
  Step(60);
  Click("Canvas/Bottom/Leaderboard");
  EXPECT_TRUE(At("Canvas/Ranking/Panel")->activeSelf());
  EXPECT_TRUE(At("Canvas/Ranking/Panel/Window/Empty")->activeSelf());
  EXPECT_EQ(sw::Prefs::GetString("ranking"), "");
}

// The pause and continue windows pop in from a smaller scale: all the while, what they hold stays
// inside the window, as it is when they have settled.
TEST(Panels, WhatAWindowHoldsStaysInsideItWhileItPopsIn) {
  // Half a canvas unit of play on each side absorbs rounding while the scale changes.
  const auto inside = [](sw::Rect in, sw::Rect out) {
    return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.w <= out.x + out.w + 0.5f &&
           in.y + in.h <= out.y + out.h + 0.5f;
  };
  const auto rect = [](const std::string& path) {
    sw::Object* o = At(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->GetComponent<sw::RectTransform>()->CanvasRect() : sw::Rect{};
  };
  struct Case {
    std::string panel, window;
    std::vector<std::string> parts;
  };
  // The buttons of the continue panel are children of the panel and not of its window, so the
  // window's scaling does not carry them along by itself. That makes this panel the harder case of
  // the two.
  const Case cases[] = {
      {"Canvas/PausePanel",
       "Canvas/PausePanel/Window",
       {"Canvas/PausePanel/Window/Resume", "Canvas/PausePanel/Window/Home"}},
      {"Canvas/ContinuePanel",
       "Canvas/ContinuePanel/Window",
       {"Canvas/ContinuePanel/Window/Title", "Canvas/ContinuePanel/Continue",
        "Canvas/ContinuePanel/Decline"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    Boot();
    Load("GAMEPLAY");
    Step(40);
    // These panels appear while the game is stopped, so their entrance has to run with the scale
    // at 0.
    sw::Time::SetTimeScale(0);
    At(c.panel)->SetActive(true);
    // The rectangles are read anew on each of the 30 frames, from the first one on, because parts
    // could stick out while the window is small and look right once it has settled.
    for (int f = 1; f <= 30; ++f) {
      Step(1);
      const sw::Rect window = rect(c.window);
      for (const std::string& part : c.parts)
        EXPECT_TRUE(inside(rect(part), window)) << part << " at frame " << f;
    }
  }
}

TEST(Actions, ContinueByVideoHidesThePanelWhenTheRewardComes) {
  Boot();
  Load("GAMEPLAY");
  Step(40);
  sw::Object* panel = At("Canvas/ContinuePanel");
  panel->SetActive(true);
  sw::Time::SetTimeScale(0);
  Sent().clear();
  Click("Canvas/ContinuePanel/Continue");
  // The press just asks the host for the video and notes that it is for going on. The panel and
  // the clock change only when the answer comes.
  EXPECT_EQ(Sent(), std::vector<std::string>{"RewardIsContinuePlay"});
  EXPECT_EQ(game::ExtInit::Instance->resurgenceVideo, 1);
  // This plays the host's part and reports that the video was watched. One frame is stepped for
  // the message to be handled.
  sw::Host::Post("", "GetAndroidMsg", "RewardIsContinuePlay");
  Step(1);
  EXPECT_FALSE(panel->activeSelf()) << "the panel, the button's parent, goes";
  // activeSelf is the button's own switch. It stays on, so the button is there again the next time
  // its panel is shown.
  EXPECT_TRUE(At("Canvas/ContinuePanel/Continue")->activeSelf());
  EXPECT_EQ(sw::Time::timeScale(), 1.0f);
  EXPECT_EQ(game::Player::health, 3);
}

// ---------------------------------------------------------------- exit dialog

// ---------------------------------------------------------------- interface sounds

// The clips the game starts, by name.
struct HeardAudio final : sw::AudioOut {
  std::vector<std::string> clips;
  void Play(uint64_t, std::shared_ptr<const sw::AudioClip> c, bool, float) override {
    clips.push_back(c ? c->name : "");
  }
  void Stop(uint64_t) override {}
  void SetListenerVolume(float) override {}
  int Count(const std::string& part) const {
    return int(std::count_if(clips.begin(), clips.end(),
                             [&](const std::string& n) { return n.find(part) != n.npos; }));
  }
};

TEST(UiSounds, EveryButtonPressClicksAndEveryCountdownDigitTicks) {
  HeardAudio heard;
  Boot();
  sw::AudioSource::SetOutput(&heard);
  Load("HOME");
  Step(60);
  // The sound switch is pressed twice, which leaves it as it was, and each of the four presses
  // must start one click.
  for (const char* b : {"Canvas/Top/Sound", "Canvas/Top/Sound", "Canvas/Bottom/Leaderboard",
                        "Canvas/Ranking/Panel/Window/Close"})
    Click(b);
  EXPECT_EQ(heard.Count("click"), 4);
  sw::Button* off = At("Canvas/Bottom/NoAds")->GetComponent<sw::Button>();
  off->interactable = false;
  off->Click();
  EXPECT_EQ(heard.Count("click"), 4) << "a button that cannot be pressed is silent";

  Load("GAMEPLAY");
  Step(40);
  Click("Canvas/PauseButton");
  Step(2);
  // The pause button's click is dropped here, so the single click counted below is the one of
  // Resume.
  heard.clips.clear();
  Click("Canvas/PausePanel/Window/Resume");
  // 200 frames reach well past the 137 or so that the countdown takes, so a fourth tick would be
  // caught.
  Step(200);
  EXPECT_EQ(heard.Count("countdown"), 3) << "3, 2, 1";
  EXPECT_EQ(heard.Count("click"), 1);
  // The output is a pointer to a local object and has to be taken back before that object goes out
  // of scope. An ASSERT_ placed above would leave the test early and skip this line.
  sw::AudioSource::SetOutput(nullptr);
}

// ---------------------------------------------------------------- keyboard

// The focus ring, if one is shown: the object it sits on.
sw::Object* Ringed() {
  for (auto* a : sw::World::Get().FindObjectsOfType<game::KeyAnswers>())
    for (auto& b : a->buttons)
      if (b)
        for (sw::Object* ch : b->object().children())
          if (ch->name == "Focus" && ch->activeSelf()) return &b->object();
  return nullptr;
}

TEST(Keys, ReturnAnswersEscapeGoesBackAndTheRingShowsTheFocus) {
  Boot();
  sw::Prefs::SetString("ranking", "16 2026-01-01");
  Load("HOME");
  Step(90);
  EXPECT_EQ(Ringed(), nullptr) << "no ring before the keyboard is used";
  PressKey("Down");
  EXPECT_EQ(Ringed(), At("Canvas/Bottom/Leaderboard")) << "from Play, the default, down";
  PressKey("Return");
  sw::Object* board = At("Canvas/Ranking/Panel");
  ASSERT_TRUE(board->activeSelf());
  Step(2);
  EXPECT_EQ(Ringed(), At("Canvas/Ranking/Panel/Window/Close"))
      << "the panel over it takes the keys";
  PressKey("Escape");
  EXPECT_FALSE(board->activeSelf());
  Step(2);
  EXPECT_FALSE(At("Canvas/Exit/Dialog")->activeSelf()) << "the Escape that closed a panel";
  EXPECT_EQ(Ringed(), At("Canvas/Bottom/Leaderboard")) << "the screen has its focus back";

  // The exit dialog: Return is its safe answer.
  sw::InputFrame back;
  back.keys.push_back({"Escape", true});
  Step(1, back);
  sw::InputFrame letGo;
  letGo.keys.push_back({"Escape", false});
  Step(1, letGo);
  ASSERT_TRUE(At("Canvas/Exit/Dialog")->activeSelf());
  PressKey("Return");
  EXPECT_FALSE(At("Canvas/Exit/Dialog")->activeSelf());
  EXPECT_FALSE(sw::Application::quitRequested());

  // In a dive: Space resumes from the pause panel; on the continue offer Escape declines.
  Boot();
  Load("GAMEPLAY");
  Step(40);
  Click("Canvas/PauseButton");
  Step(2);
  ASSERT_EQ(sw::Time::timeScale(), 0.0f);
  PressKey("Space");
  EXPECT_FALSE(At("Canvas/PausePanel")->activeSelf());
  EXPECT_TRUE(game::ExtInit::Instance->m_gamepause) << "the countdown runs";
  Step(200);
  At("Canvas/ContinuePanel")->SetActive(true);
  game::GameTime::SetPace(game::Pace::ContinueOffer);
  Step(2);
  PressKey("Escape");
  EXPECT_FALSE(At("Canvas/PausePanel")->activeSelf()) << "Escape is the offer's, not a pause";
  EXPECT_EQ(game::GameTime::pace(), game::Pace::RunEnd) << "declined: the run is over";
  EXPECT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEOVER"; }, 240));
}

// The arrows follow the screen: each goes to the nearest button that way, or stays when there
// is none; Tab and Shift+Tab go forward and back in reading order, round and round.
TEST(Keys, TheFocusMovesOverTheScreenAsItIsDrawn) {
  struct Case {
    const char* scene;
    std::vector<std::pair<const char*, const char*>> steps;  // key, then the button ringed
  };
  const Case cases[] = {
      {"GAMEOVER",
       {{"Right", "Canvas/Share"},
        {"Right", "Canvas/Share"},
        {"Down", "Canvas/Leaderboard"},
        {"Left", "Canvas/Characters"},
        {"Down", "Canvas/Characters"},
        {"Up", "Canvas/Replay"},
        {"Left", "Canvas/Home"},
        {"Down", "Canvas/Characters"}}},
      {"GAMEOVER",
       {{"Tab", "Canvas/Share"},
        {"Tab", "Canvas/Characters"},
        {"Tab", "Canvas/Leaderboard"},
        {"Tab", "Canvas/Home"},
        {"Shift+Tab", "Canvas/Leaderboard"},
        {"Shift+Tab", "Canvas/Characters"}}},
      {"HOME",
       {{"Up", "Canvas/Daily"},
        {"Up", "Canvas/Top/Sound"},
        {"Down", "Canvas/Daily"},
        {"Down", "Canvas/Play"},
        {"Down", "Canvas/Bottom/Leaderboard"},
        {"Right", "Canvas/Bottom/Settings"},
        {"Down", "Canvas/Bottom/Settings"},
        {"Up", "Canvas/Play"}}},
      {"CHARACTERS",
       {{"Left", "Canvas/Previous"},
        {"Right", "Canvas/Next"},
        {"Down", "Canvas/Actions/Choose"},
        {"Down", "Canvas/Back"},
        {"Shift+Tab", "Canvas/Actions/Choose"}}},
  };
  for (const Case& c : cases) {
    Boot();
    Load(c.scene);
    Step(90);
    for (const auto& [key, ringed] : c.steps) {
      SCOPED_TRACE(std::string(c.scene) + ", " + key + " to " + ringed);
      if (std::string(key) == "Shift+Tab") {
        sw::InputFrame shift;
        shift.keys.push_back({"Shift", true});
        Step(1, shift);
        PressKey("Tab");
        sw::InputFrame letGo;
        letGo.keys.push_back({"Shift", false});
        Step(1, letGo);
      } else {
        PressKey(key);
      }
      EXPECT_EQ(Ringed(), At(ringed));
    }
  }
}

// Escape goes back one screen, from every screen but home, where it asks whether to quit.
TEST(Keys, EscapeGoesBackOneScreenAndOnlyHomeAsks) {
  struct Case {
    const char* from;
    const char* to;  // nullptr: it stays and asks
  };
  const Case cases[] = {
      {"CHARACTERS", "HOME"}, {"CHARACTERS2", "GAMEOVER"}, {"GAMEOVER", "HOME"}, {"HOME", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    Boot();
    Load(c.from);
    Step(90);
    PressKey("Escape");
    if (!c.to) {
      EXPECT_TRUE(At("Canvas/Exit/Dialog")->activeSelf());
      continue;
    }
    sw::Object* dialog = At("Canvas/Exit/Dialog");
    EXPECT_TRUE(!dialog || !dialog->activeInHierarchy()) << "no question";
    EXPECT_TRUE(StepUntil([&] { return sw::World::Get().activeScene() == c.to; }, 240));
  }
}

// The ring shows from the first use of the keyboard: after a dive played on the keys the
// game-over screen shows it at once; after one played by touch, only once a key is pressed.
TEST(Keys, TheRingShowsFromTheFirstKeyboardUseOnEveryScreen) {
  for (const bool keys : {true, false}) {
    SCOPED_TRACE(keys ? "keys" : "touch");
    Boot();
    ASSERT_TRUE(QuietTower(0));
    Load("GAMEPLAY");
    ASSERT_TRUE(StepUntil([] { return game::Player::GameReady; }));
    if (keys) {
      PressKey("Space");
    } else {
      Press();
      Release();
    }
    Step(20);
    game::Player::health = 1;
    game::Player::current->Die(false);
    ASSERT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEOVER"; }, 240));
    Step(30);
    EXPECT_EQ(Ringed(), keys ? At("Canvas/Replay") : nullptr);
    PressKey("Left");
    EXPECT_EQ(Ringed(), At("Canvas/Home"));
  }
}

// Space is the jump as well as an answer: a player still mashing it after a death never
// accepts the continue offer or presses whatever is ringed on the game-over screen, nor answers
// a panel that came up while the jump was held. Return answers all of them.
TEST(Keys, TheJumpKeyNeverAnswersAPanelMeantToBeRead) {
  // Space every few frames from the hit on, for `frames` frames.
  const auto mash = [](int frames) {
    for (int i = 0; i < frames; i += 6) {
      PressKey("Space");
      Step(4);
    }
  };
  const auto inScene = [](const char* name) {
    return [name] { return sw::World::Get().activeScene() == name; };
  };
  const auto dieInADive = [] {
    Load("GAMEPLAY");
    ASSERT_TRUE(StepUntil([] { return game::Player::GameReady; }));
    game::Player::health = 1;
    game::Player::current->Die(false);
  };

  // The continue offer, up half a second after the hit.
  Boot();
  ASSERT_TRUE(QuietTower(0));
  dieInADive();
  game::Distance::Value = 50;
  game::Manager::canContinue = 2;
  mash(240);
  sw::Object* offer = At("Canvas/ContinuePanel");
  ASSERT_TRUE(offer->activeSelf());
  EXPECT_EQ(sw::Time::timeScale(), 0.0f);
  EXPECT_EQ(game::ExtInit::Instance->resurgenceVideo, 0) << "Space did not take the offer";
  PressKey("Return");
  EXPECT_EQ(game::ExtInit::Instance->resurgenceVideo, 1) << "Return does: the video is asked for";

  // The game-over screen after the last heart: nothing ringed is pressed, Return retries.
  Boot();
  ASSERT_TRUE(QuietTower(0));
  dieInADive();
  ASSERT_TRUE(StepUntil(inScene("GAMEOVER"), 240));
  mash(360);
  EXPECT_EQ(sw::World::Get().activeScene(), "GAMEOVER");
  EXPECT_FALSE(At("Canvas/Ranking/Panel")->activeSelf());
  PressKey("Return");
  EXPECT_TRUE(StepUntil(inScene("GAMEPLAY"), 240)) << "Return presses Retry";

  // The pause panel, opened while the diver crouches on Space.
  Boot();
  Load("GAMEPLAY");
  ASSERT_TRUE(StepUntil([] { return game::Player::GameReady; }));
  sw::InputFrame crouch;
  crouch.keys.push_back({"Space", true});
  Step(1, crouch);
  Click("Canvas/PauseButton");
  Step(2);
  ASSERT_TRUE(At("Canvas/PausePanel")->activeSelf());
  sw::InputFrame letGo;
  letGo.keys.push_back({"Space", false});
  Step(1, letGo);
  mash(60);
  EXPECT_TRUE(At("Canvas/PausePanel")->activeSelf()) << "the crouch's Space does not resume";
  PressKey("Return");
  EXPECT_FALSE(At("Canvas/PausePanel")->activeSelf());
}

TEST(ExitDialog, BackKeyOpensNoClosesYesQuits) {
  Boot();
  Load("HOME");
  Step(2);
  sw::Object* dialog = At("Canvas/Exit/Dialog");
  ASSERT_FALSE(dialog->activeSelf());
  // The undisturbed picture is kept for comparison, and the check after it makes sure that it is
  // not the pressed one already; otherwise the later comparisons could not tell the two states
  // apart.
  const std::string normalNo = SpriteName(At("Canvas/Exit/Dialog/Window/No"));
  ASSERT_NE(normalNo, "2-no-pressed");
  sw::InputFrame back;
  back.keys.push_back({"Escape", true});
  Step(1, back);
  EXPECT_TRUE(dialog->activeSelf());
  Step(1);
  Click("Canvas/Exit/Dialog/Window/No");
  EXPECT_FALSE(dialog->activeSelf());
  // The pressed picture stays on the button while the dialog is hidden, so the next opening has to
  // put the normal one back.
  EXPECT_EQ(SpriteName(At("Canvas/Exit/Dialog/Window/No")), "2-no-pressed");
  // Every later opening shows No as drawn; a second No presses it again.
  for (int opening = 0; opening < 2; ++opening) {
    Step(1, back);
    ASSERT_TRUE(dialog->activeSelf());
    EXPECT_EQ(SpriteName(At("Canvas/Exit/Dialog/Window/No")), normalNo) << opening;
    Step(1);
    Click("Canvas/Exit/Dialog/Window/No");
    EXPECT_EQ(SpriteName(At("Canvas/Exit/Dialog/Window/No")), "2-no-pressed");
  }
  Step(1, back);
  Click("Canvas/Exit/Dialog/Window/Yes");
  EXPECT_TRUE(sw::Application::quitRequested());
}

// The play time the run saves every ten seconds earns no badge, so the toast is spared reading
// every badge again for it; a badge earned just before that save is toasted all the same.
TEST(AchievementToast, ABadgeEarnedJustBeforeThePlayTimeIsSavedIsToasted) {
  auto boot = [] {
    Boot();
    Load("GAMEPLAY");
  };
  boot();
  int saveAt = 0;  // the frame of the first play-time save
  for (int f = 1; f <= 1200 && !saveAt; ++f) {
    Step();
    if (sw::Prefs::GetInt(game::save::kPlaySeconds) > 0) saveAt = f;
  }
  ASSERT_GT(saveAt, 1) << "the run saves its play time";
  boot();
  Step(saveAt - 1);
  game::AchievementToast* toast = game::AchievementToast::intance.get();
  ASSERT_NE(toast, nullptr);
  ASSERT_TRUE(toast->showing().empty());
  sw::Prefs::SetInt(game::save::BadgeKey(game::kGoals[0].id), 1);  // earned between two frames
  Step();
  EXPECT_GT(sw::Prefs::GetInt(game::save::kPlaySeconds), 0) << "the same run, saved in this frame";
  EXPECT_EQ(toast->showing(), game::kGoals[0].id);
}

}  // namespace
