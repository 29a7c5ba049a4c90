// When the window loses focus the dive stops where it is and the pause panel shows; nothing runs
// on while the player is away, and only the panel's resume (with its countdown) goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "game.h"
#include "platform/builtin/ui.h"
#include "platform/device/host.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "run/manager.h"
#include "run/player.h"
#include "tests/harness.h"

namespace {

using game::Manager;
using game::Player;
using seaward::test::Step;

class FocusPause : public ::testing::Test {
 protected:
  void SetUp() override {
    seaward::test::Fresh();
    sw::RecordingHost::sent.clear();
    sw::Host::SetFactory(
        [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
    // Nothing but the test may end the dive.
    std::string err;
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "enemies", sw::Json::array(), &err));
    ASSERT_TRUE(sw::SceneLibrary::AddOverride("Manager", "divers", sw::Json::array(), &err));
  }

  void LoadGameplay() {
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    ASSERT_EQ(sw::World::Get().activeScene(), "GAMEPLAY");
    ASSERT_TRUE(Until([] { return Player::GameReady && Player::state == game::State::idle; }));
  }

  // Into the air: the character is rising when this returns.
  static void Jump() {
    seaward::test::Press();
    seaward::test::Hold(540, 960, 10);
    seaward::test::Release();
    Step(5);
  }

  static bool Until(const std::function<bool()>& done, int frames = 600) {
    for (int i = 0; i < frames && !done(); ++i) Step();
    return done();
  }

  static sw::Object* Panel() {
    return Manager::current ? Manager::current->GamePause.get() : nullptr;
  }
  static sw::Object* Countdown() {
    return Manager::current ? Manager::current->GamepauseText.get() : nullptr;
  }
  static sw::Vec3 Where() { return Player::current->object().position(); }
  static long Sent(const std::string& text) {
    return std::count(sw::RecordingHost::sent.begin(), sw::RecordingHost::sent.end(), text);
  }
  static void Click(const std::string& path) {
    sw::Object* o = sw::World::Get().FindByPath(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path;
    auto* b = o->GetComponent<sw::Button>();
    ASSERT_TRUE(b) << path;
    b->Click();
  }
};

constexpr const char* kResume = "Canvas/PausePanel/Window/Resume";

TEST_F(FocusPause, MidDiveTheGameStopsOnThePausePanelUntilTheCountdownResumesIt) {
  LoadGameplay();
  ASSERT_TRUE(Panel());
  Jump();
  const sw::Vec3 before = Where();
  game::OnFocusLost();
  EXPECT_EQ(sw::Time::timeScale(), 0);
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_EQ(Sent("PauseGame"), 1);

  Step(600);  // ten seconds away
  EXPECT_EQ(Where().y, before.y);
  EXPECT_EQ(Player::state, game::State::jumping);
  EXPECT_EQ(sw::Time::timeScale(), 0);
  game::OnFocusGained();  // coming back is not resuming: that is the panel's button
  Step(60);
  EXPECT_EQ(sw::Time::timeScale(), 0);
  EXPECT_EQ(Where().y, before.y);

  Click(kResume);
  Step();
  EXPECT_FALSE(Panel()->activeSelf());
  ASSERT_TRUE(Until([] { return sw::Time::timeScale() > 0; }, 400));
  Step(10);
  EXPECT_NE(Where().y, before.y) << "the dive goes on";
}

TEST_F(FocusPause, FocusLostDuringTheCountdownCallsItOffAndShowsThePanelAgain) {
  LoadGameplay();
  Jump();
  game::OnFocusLost();
  Step(2);
  game::OnFocusGained();  // a press on the window gives it the focus first
  Click(kResume);
  Step(30);  // the countdown is running
  ASSERT_TRUE(Countdown() && Countdown()->activeSelf());
  const sw::Vec3 before = Where();
  ASSERT_EQ(sw::RecordingHost::sent.back(), "ContinueGame") << "the resume press told the host";
  game::OnFocusLost();
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_FALSE(Countdown()->activeSelf());
  // Stopped again: the host hears so, as for any other pause.
  EXPECT_EQ(sw::RecordingHost::sent.back(), "PauseGame");
  EXPECT_EQ(Sent("PauseGame"), 2);
  Step(600);  // far past the countdown's end
  EXPECT_EQ(sw::Time::timeScale(), 0);
  EXPECT_EQ(Where().y, before.y);
  // And the panel still resumes, once the window is back.
  Click(kResume);
  Step(10);
  EXPECT_TRUE(Panel()->activeSelf()) << "a press can not reach a window out of sight";
  game::OnFocusGained();
  Click(kResume);
  EXPECT_TRUE(Until([] { return sw::Time::timeScale() > 0; }, 400));
}

TEST_F(FocusPause, AScreenThatAlreadyStoppedTheGameIsLeftAsItIs) {
  LoadGameplay();
  Click("Canvas/PauseButton");
  Step(2);
  ASSERT_EQ(sw::Time::timeScale(), 0);
  ASSERT_TRUE(Panel()->activeSelf());
  const long pauses = Sent("PauseGame");
  game::OnFocusLost();
  EXPECT_EQ(Sent("PauseGame"), pauses) << "one pause, one message";
  Step(10);
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_EQ(sw::Time::timeScale(), 0);
}

TEST_F(FocusPause, WithoutAPanelTheGameStillStopsAndComesBackWithTheFocus) {
  LoadGameplay();
  Manager::current->GamePause = nullptr;  // a gameplay scene that has none
  Jump();
  const sw::Vec3 before = Where();
  game::OnFocusLost();
  Step(120);
  EXPECT_EQ(sw::Time::timeScale(), 0);
  EXPECT_EQ(Where().y, before.y);
  game::OnFocusGained();
  EXPECT_EQ(sw::Time::timeScale(), 1);
}

TEST_F(FocusPause, OutsideTheGameplayNothingIsPaused) {
  seaward::test::Fresh(seaward::test::Fixtures());
  sw::World::Get().LoadSceneNow("DESK_STILL");
  ASSERT_EQ(sw::World::Get().activeScene(), "DESK_STILL");
  game::OnFocusLost();
  EXPECT_EQ(sw::Time::timeScale(), 1);
  game::OnFocusGained();
  EXPECT_EQ(sw::Time::timeScale(), 1);
}

}  // namespace
