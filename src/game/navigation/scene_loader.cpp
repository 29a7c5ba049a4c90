#include "navigation/scene_loader.h"

#include <type_traits>

#include "host/ext_init.h"
#include "host/send_msg_android_util.h"
#include "navigation/daily_board.h"
#include "navigation/ranking_board.h"
#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/device/input.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"
#include "presentation/screens.h"
#include "run/daily_dive.h"
#include "run/fading_group.h"
#include "run/ladder.h"
#include "run/player.h"

namespace game {

SW_COMPONENT(SceneLoader);
SW_COMPONENT(AutoLoadScene);
namespace {

void LoadNow(const std::string& lvl) {
  // The day's dive begun here starts from a fresh program, made by the program after this frame.
  if (lvl == "GAMEPLAY" && DailyDive::TakeFreshStart()) return;
  sw::World::Get().LoadScene(lvl);
}

SendMsgAndroidUtil* Sender() { return SendMsgAndroidUtil::Instance(); }

}  // namespace

// The services hub, below the menus, leaves for the game-over scene the menus' way.
[[maybe_unused]] const bool kHubLeavesThroughTheLoader = [] {
  ExtInit::toGameOver = [] {
    if (SceneLoader* loader = SceneLoader::current.get()) loader->GotoScene("GAMEOVER");
  };
  return true;
}();

void SceneLoader::Awake() { current.Reset(this); }

// Plays the screen's exit and loads `lvl` when the exit cascade reports completion. A scene that
// lacks its screen (bad scene data) still leaves, at once, rather than trapping the player.
template <class S>
void SceneLoader::LeaveThrough(const std::string& lvl) {
  S* screen = S::current.get();
  if (!screen || !screen->easeOut) {
    sw::Debug::LogError("SceneLoader: the screen of this scene is missing; loading " + lvl +
                        " at once");
    LoadNow(lvl);
    return;
  }
  screen->EaseOut(true);
  // A dive left while game time stands still (through the pause panel): the exit, the sky's
  // fade too, plays in real time and the game behind it stays frozen, so nothing of the dive
  // runs on, saves or ends it.
  if (std::is_same_v<S, GamePlayScene> && sw::Time::timeScale() <= 0) {
    if (FadingGroup* sky = FadingGroup::current.get()) sky->tweener.RealTime();
    StartRoutine(LeaveInRealTime(screen->easeOut->CompletionWait(), lvl));
    return;
  }
  screen->easeOut->onComplete.AddListener([lvl] { LoadNow(lvl); });
}

sw::Routine SceneLoader::LeaveInRealTime(float wait, std::string lvl) {
  co_await sw::WaitForRealSeconds(wait);
  // The next scene starts with game time running: the run's time ends with its manager.
  LoadNow(lvl);
}

void SceneLoader::GotoScene(const std::string& lvl) {
  const std::string active = sw::World::Get().activeScene();
  sw::Debug::Log("SceneLoader.GotoScene: " + active + " -> " + lvl);
  if (active.empty()) return;
  if (leaving_) {
    sw::Debug::Log("SceneLoader.GotoScene: already leaving " + active + "; " + lvl + " ignored");
    return;
  }
  const bool known = active == "HOME" || active == "GAMEPLAY" || active == "GAMEOVER" ||
                     active == "CHARACTERS" || active == "CHARACTERS2" || active == "RECORDS";
  leaving_ = known;
  if (active == "HOME") {
    LeaveThrough<Home>(lvl);
    // The records screen is the game's own: the host hears of the screens it knows.
    if (auto* s = Sender()) {
      if (lvl == "GAMEPLAY")
        s->ClickStartGameBtn();
      else if (lvl != "RECORDS")
        s->ClickOpenUIBtn("SelectCharacter", true);
    }
  } else if (active == "GAMEPLAY") {
    sw::Debug::Log("Player.OnGameOver :" +
                   std::to_string(Player::OnGameOver.Count() + ClimbedLadder::QuietMarkers()));
    if (Player::OnGameOver.HasHandlers()) Player::Raise(Player::OnGameOver, "OnGameOver");
    if (lvl == "GAMEOVER") {
      RankingBoard::RunEnded();
      BoardStandingLine::DiveEnded();
    }
    LeaveThrough<GamePlayScene>(lvl);
    if (auto* s = Sender()) s->GameOver();
  } else if (active == "GAMEOVER") {
    LeaveThrough<GameOver>(lvl);
    if (auto* s = Sender()) s->ClickHomeBtn();
  } else if (active == "CHARACTERS" || active == "CHARACTERS2") {
    LeaveThrough<CharacterScreen>(lvl);
    if (auto* s = Sender()) s->ClickOpenUIBtn("SelectCharacter", false);
  } else if (active == "RECORDS") {
    LeaveThrough<RecordsScreen>(lvl);
  }
}

void SceneLoader::GotoGameOverScene(const std::string& lvl) {
  if (Player::OnGameOver.HasHandlers()) Player::Raise(Player::OnGameOver, "OnGameOver");
  RankingBoard::RunEnded();
  BoardStandingLine::DiveEnded();
  LoadNow(lvl);
}

void AutoLoadScene::Start() { StartRoutine(LoadAfter()); }

// A touch or a key during the splash is a player who is ready: it goes on at once rather than
// being lost on a screen with nothing to press.
sw::Routine AutoLoadScene::LoadAfter() {
  const double until = sw::Time::realtimeAsDouble() + delay;
  while (sw::Time::realtimeAsDouble() < until) {
    co_await sw::NextFrame();
    if (sw::Input::GetPointerUp() || sw::Input::GetKeyUp("Space") || sw::Input::GetKeyUp("Return"))
      break;
  }
  LoadNow(scene);
}

}  // namespace game
