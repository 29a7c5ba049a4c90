// Moving between the game's scenes: the loader's table by active scene, the wait for the exit
// cascade, the abrupt game-over load, and scene data that names only scenes that exist.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "host/send_msg_android_util.h"
#include "navigation/characters.h"
#include "navigation/scene_loader.h"
#include "platform/builtin/components.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "presentation/screens.h"
#include "run/ease_animation.h"
#include "run/player.h"
#include "tests/menus_support.h"

namespace {

using namespace seaward::test;

// When the exit cascade of `anim` reports completion, counted from its Play(-1).
float CompletionDelay(const game::EaseAnimator& anim) {
  // The figure is the active animations' delays added up, plus the last entry's duration, plus a
  // fixed half second. Two active entries with delays 0.1 and 0.2, the last lasting 0.3, give 0.3
  // + 0.3 + 0.5 = 1.1. An empty list, or one ending in null, gives 0.5.
  float sum = 0, last = 0, lastDelay = 0;
  for (auto& a : anim.animations) {
    if (!a || !a->object().activeSelf()) continue;
    sum += a->delay;
  }
  // The last entry's duration counts even when its object is inactive, although its delay was then
  // skipped above.
  if (!anim.animations.empty() && anim.animations.back()) {
    last = anim.animations.back()->duration;
    lastDelay = sum;
  }
  return last + lastDelay + 0.5f;
}

game::EaseAnimator* ExitOf(const std::string& scene) {
  if (scene == "HOME") return game::Home::current->easeOut.get();
  if (scene == "GAMEOVER") return game::GameOver::current->easeOut.get();
  if (scene == "GAMEPLAY") return game::GamePlayScene::current->easeOut.get();
  if (scene == "RECORDS") return game::RecordsScreen::current->easeOut.get();
  return game::CharacterScreen::current->easeOut.get();
}

TEST(SceneLoader, TellsTheHostByActiveSceneAndLoadsTheTarget) {
  struct Case {
    const char* active;
    const char* target;
    std::vector<std::string> sent;
  } cases[] = {
      {"HOME", "GAMEPLAY", {"StartGame"}},
      {"HOME", "CHARACTERS", {"OpenSelectCharacter"}},
      {"HOME", "CHARACTERS2", {"OpenSelectCharacter"}},
      {"GAMEPLAY", "GAMEOVER", {"GameOver"}},
      {"GAMEOVER", "HOME", {"HomeBtn"}},
      {"GAMEOVER", "GAMEPLAY", {"HomeBtn"}},
      {"CHARACTERS", "HOME", {"CloseSelectCharacter"}},
      {"CHARACTERS2", "GAMEPLAY", {"CloseSelectCharacter"}},
      {"HOME", "RECORDS", {}},  // the game's own screen: nothing new for the host
      {"RECORDS", "HOME", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.active) + " -> " + c.target);
    Boot();
    Load(c.active);
    Step(3);
    int gameOvers = 0;
    game::Player::OnGameOver.Attach([&] { ++gameOvers; });
    Sent().clear();
    game::SceneLoader::current->GotoScene(c.target);
    // The message goes in the same call; the load waits for the exit.
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(gameOvers, std::string(c.active) == "GAMEPLAY" ? 1 : 0);
    EXPECT_FALSE(sw::World::Get().loadPending());
    ASSERT_TRUE(StepUntil([&] { return sw::World::Get().activeScene() == c.target; }, 240));
  }
}

// A press, or a lost heart, during a screen's exit: the first scene change holds.
TEST(SceneLoader, ASecondChangeDuringTheExitIsIgnored) {
  // The first row leaves GAMEPLAY for HOME and still expects GameOver, the message of the active
  // scene. In the last row both targets are HOME, so only the single HomeBtn shows that the second
  // call was dropped.
  struct Case {
    const char* active;
    const char* first;
    const char* second;
    std::vector<std::string> sent;
  } cases[] = {
      {"GAMEPLAY", "HOME", "GAMEOVER", {"GameOver"}},
      {"HOME", "GAMEPLAY", "CHARACTERS", {"StartGame"}},
      {"GAMEOVER", "HOME", "HOME", {"HomeBtn"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.active) + " -> " + c.first);
    Boot();
    Load(c.active);
    Step(3);
    Sent().clear();
    game::SceneLoader::current->GotoScene(c.first);
    // Ten steps fall well inside the exit, which by CompletionDelay takes at least half a second.
    Step(10);
    game::SceneLoader::current->GotoScene(c.second);
    EXPECT_EQ(Sent(), c.sent);
    // Waits for any other scene rather than for `first`, so a load of the wrong target is reported
    // as such by the next check instead of as a timeout.
    ASSERT_TRUE(StepUntil([&] { return sw::World::Get().activeScene() != c.active; }, 240));
    EXPECT_EQ(sw::World::Get().activeScene(), c.first);
    // A second load that was merely queued behind the first would show up during these extra
    // steps.
    Step(120);
    EXPECT_EQ(sw::World::Get().activeScene(), c.first);
  }
}

TEST(SceneLoader, ASceneOutsideTheTableGoesNowhere) {
  Boot();
  Load("LOADING");
  Step(1);
  Sent().clear();
  game::SceneLoader loader;  // the loading scene has none; the call is what matters
  // GAMEOVER is a target that loads from other scenes, so it is the active scene, LOADING, that
  // makes this call do nothing.
  loader.GotoScene("GAMEOVER");
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(sw::World::Get().loadPending());
}

// The splash's bar grows while it waits and is seen full before home replaces it.
TEST(LoadingScene, TheBarIsFullInItsLastFrame) {
  Boot();
  Load("LOADING");
  Step(1);
  ASSERT_NE(At("Canvas/Bar/Fill"), nullptr);
  const float first = At("Canvas/Bar/Fill")->localScale.x;
  // Starting from the first reading means a bar that is never sampled again fails the check for
  // fullness.
  float last = first;
  ASSERT_TRUE(StepUntil(
      [&] {
        // The scene is tested before the bar is touched: once home has replaced the splash, the
        // path may no longer lead to an object.
        if (sw::World::Get().activeScene() != "LOADING") return true;
        last = At("Canvas/Bar/Fill")->localScale.x;
        return false;
      },
      240));
  EXPECT_LT(first, 0.5f);
  EXPECT_NEAR(last, 1.0f, 1e-3f);
}

TEST(SceneLoader, LoadsNoSoonerThanTheExitCascadeEnds) {
  for (const char* scene : {"HOME", "GAMEOVER", "CHARACTERS"}) {
    SCOPED_TRACE(scene);
    Boot();
    Load(scene);
    Step(5);
    game::SceneLoader* loader = game::SceneLoader::current.get();
    // For the character screen the loader is taken from the object that carries SelectCharacter,
    // not from `current`.
    if (std::string(scene) == "CHARACTERS")
      loader = game::SelectCharacter::current->object().GetComponent<game::SceneLoader>();
    ASSERT_NE(loader, nullptr);
    const float t0 = sw::Time::time();
    loader->GotoScene("GAMEPLAY");
    // Worked out while the old scene is still up, since its animations are read here.
    const float due = CompletionDelay(*ExitOf(scene));
    while (sw::World::Get().activeScene() == scene) {
      // Taken before the step, so the load happens somewhere between `before` and one frame later.
      // The two checks therefore accept a `before` from one frame short of `due` to two frames
      // past it; with `due` at 1.1 that is about 1.083 to 1.133.
      const float before = sw::Time::time() - t0;
      Step(1);
      if (sw::World::Get().activeScene() != scene) {
        EXPECT_GE(before + 1.0f / 60 + 1e-4f, due) << "loaded before the exit cascade ended";
        EXPECT_LE(before, due + 2.0f / 60);
      }
      // Also ends the loop: without it a load that never came would spin forever.
      ASSERT_LT(before, due + 1) << "never loaded";
    }
  }
}

TEST(SceneLoader, AStoppedClockHoldsTheLoadBack) {
  Boot();
  Load("HOME");
  Step(5);
  sw::Time::SetTimeScale(0);
  game::SceneLoader::current->GotoScene("GAMEOVER");
  // Far more steps than the exit needs, so only the stopped clock can explain the scene staying.
  Step(300);
  EXPECT_EQ(sw::World::Get().activeScene(), "HOME");
  sw::Time::SetTimeScale(1);
  EXPECT_TRUE(StepUntil([] { return sw::World::Get().activeScene() == "GAMEOVER"; }, 120));
}

TEST(SceneLoader, GameOverSceneLoadsAtOnceWhileTimeStands) {
  Boot();
  Load("GAMEPLAY");
  Step(5);
  int gameOvers = 0;
  game::Player::OnGameOver.Attach([&] { ++gameOvers; });
  // Stopped before the call, to show that this path, unlike GotoScene, does not depend on game
  // time: the load is pending on return and done one step later, with no message to the host.
  sw::Time::SetTimeScale(0);
  Sent().clear();
  LogCapture log;
  game::SceneLoader::GotoGameOverScene("GAMEOVER");
  EXPECT_EQ(gameOvers, 1);
  EXPECT_TRUE(sw::World::Get().loadPending());
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(log.lines.empty());
  Step(1);
  EXPECT_EQ(sw::World::Get().activeScene(), "GAMEOVER");
  // The game-over screen sets the clock going again, so its entry and sky run.
  Step(2);
  EXPECT_EQ(sw::Time::timeScale(), 1.0f);
}

TEST(SceneLoader, AnUnknownTargetIsLoggedAndTheSceneStays) {
  Boot();
  Load("GAMEOVER");
  Step(5);
  LogCapture log;
  game::SceneLoader::current->GotoScene("NO_SUCH_SCENE");
  // Long enough for the exit to run out, so the scene stays because the load failed and not
  // because it is still waiting.
  Step(180);
  EXPECT_EQ(sw::World::Get().activeScene(), "GAMEOVER");
  bool named = false;
  for (auto& [level, text] : log.lines)
    named |= level == sw::LogLevel::Error && text.find("NO_SUCH_SCENE") != std::string::npos;
  EXPECT_TRUE(named);
}

// Every scene of the game loads, carries what the loader relies on, and every scene name its
// buttons, cascades and timers lead to is a scene that exists.
TEST(GameScenes, EveryWiredSceneNameExists) {
  Boot();
  const std::vector<std::string> names = sw::SceneLibrary::SceneNames();
  const std::set<std::string> known(names.begin(), names.end());
  for (const char* must : {"LOADING", "HOME", "GAMEPLAY", "GAMEOVER", "CHARACTERS", "CHARACTERS2"})
    EXPECT_TRUE(known.count(must)) << must;
  std::set<std::string> reached;
  for (const std::string& scene : names) {
    SCOPED_TRACE(scene);
    std::string err;
    ASSERT_TRUE(sw::SceneLibrary::Validate(scene, &err)) << err;
    Boot();
    Load(scene);
    ASSERT_EQ(sw::World::Get().activeScene(), scene);
    Step(2);
    auto check = [&](const sw::Event& e, const std::string& where) {
      for (auto& c : e.calls) {
        if ((c.op == "GotoScene" || c.op == "Select" || c.op == "GotoGameOverScene") &&
            c.arg.is_string()) {
          const std::string target = c.arg.get<std::string>();
          EXPECT_TRUE(known.count(target)) << where << " leads to " << target;
          reached.insert(target);
        }
      }
    };
    for (auto& o : sw::World::Get().objects()) {
      for (auto* b : o->GetComponents<sw::Button>()) check(b->onClick, o->Path());
      for (auto* a : o->GetComponents<game::EaseAnimator>()) check(a->onComplete, o->Path());
      for (auto* a : o->GetComponents<game::EaseAnimation>()) {
        check(a->OnComplete, o->Path());
        check(a->OnPlay, o->Path());
      }
      for (auto* a : o->GetComponents<game::AutoLoadScene>()) {
        EXPECT_TRUE(known.count(a->scene)) << o->Path() << " moves on to " << a->scene;
        reached.insert(a->scene);
      }
    }
    // What the loader relies on in the scenes of its table.
    if (scene != "LOADING") {
      EXPECT_NE(sw::World::Get().FindObjectOfType<game::SceneLoader>(), nullptr);
      EXPECT_NE(sw::World::Get().FindObjectOfType<game::SendMsgAndroidUtil>(), nullptr);
    }
    EXPECT_NE(game::ExtInit::Instance.get(), nullptr) << "each scene runs on its own";
  }
  // A player can reach every screen from the buttons.
  for (const char* s : {"HOME", "GAMEPLAY", "GAMEOVER", "CHARACTERS", "CHARACTERS2", "RECORDS"})
    EXPECT_TRUE(reached.count(s)) << s << " is reached by nothing";
}

}  // namespace
