#include "navigation/scene_loader.h"

#include "host/send_msg_android_util.h"
#include "platform/base/log.h"
#include "platform/objects/statics.h"
#include "platform/objects/world.h"
#include "player/player.h"
#include "presentation/screens.h"

namespace game {

SW_COMPONENT(SceneLoader);
SW_COMPONENT(AutoLoadScene);
namespace {

void LoadNow(const std::string& lvl) { sw::World::Get().LoadScene(lvl); }

// Plays the screen's exit and loads `lvl` when the exit cascade reports completion. A scene that
// lacks its screen (bad scene data) still leaves, at once, rather than trapping the player.
template <class S>
void LeaveThrough(const std::string& lvl) {
  S* screen = S::current.get();
  if (!screen || !screen->easeOut) {
    sw::Debug::LogError("SceneLoader: the screen of this scene is missing; loading " + lvl +
                        " at once");
    LoadNow(lvl);
    return;
  }
  screen->EaseOut(true);
  screen->easeOut->onComplete.AddListener([lvl] { LoadNow(lvl); });
}

SendMsgAndroidUtil* Sender() { return SendMsgAndroidUtil::Instance(); }

}  // namespace

void SceneLoader::Awake() { current.Reset(this); }

void SceneLoader::GotoScene(const std::string& lvl) {
  const std::string active = sw::World::Get().activeScene();
  sw::Debug::Log("SceneLoader.GotoScene: " + active + " -> " + lvl);
  if (active.empty()) return;
  if (active == "HOME") {
    LeaveThrough<Home>(lvl);
    if (auto* s = Sender()) {
      if (lvl == "GAMEPLAY")
        s->ClickStartGameBtn();
      else
        s->ClickOpenUIBtn("SelectCharacter", true);
    }
  } else if (active == "GAMEPLAY") {
    sw::Debug::Log("Player.OnGameOver :" + std::to_string(Player::OnGameOver.Count()));
    if (Player::OnGameOver.HasHandlers()) Player::Raise(Player::OnGameOver, "OnGameOver");
    LeaveThrough<GamePlayScene>(lvl);
    if (auto* s = Sender()) s->GameOver();
  } else if (active == "GAMEOVER") {
    LeaveThrough<GameOver>(lvl);
    if (auto* s = Sender()) s->ClickHomeBtn();
  } else if (active == "CHARACTERS" || active == "CHARACTERS2") {
    LeaveThrough<CharacterScreen>(lvl);
    if (auto* s = Sender()) s->ClickOpenUIBtn("SelectCharacter", false);
  }
}

void SceneLoader::GotoGameOverScene(const std::string& lvl) {
  if (Player::OnGameOver.HasHandlers()) Player::Raise(Player::OnGameOver, "OnGameOver");
  LoadNow(lvl);
}

void AutoLoadScene::Start() { StartRoutine(LoadAfter()); }

sw::Routine AutoLoadScene::LoadAfter() {
  co_await sw::WaitForRealSeconds(delay);
  LoadNow(scene);
}

}  // namespace game
