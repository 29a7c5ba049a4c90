#include "presentation/screens.h"

#include "host/ext_init.h"
#include "platform/base/statics.h"
#include "platform/objects/object.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "run/fading_group.h"
#include "run/height_readouts.h"
#include "run/helper.h"

namespace game {

template <class Self>
void Screen<Self>::EaseIn() {
  if (easeIn) easeIn->Play(-1, true);
}

template <class Self>
void Screen<Self>::EaseOut(bool fadeSky) {
  if (easeOut) easeOut->Play(-1, true);
  if (fadeSky && FadingGroup::current) FadingGroup::current->Fade(0, 0.8f, false);
}

template class Screen<Home>;
template class Screen<GamePlayScene>;
template class Screen<GameOver>;
template class Screen<CharacterScreen>;

SW_COMPONENT(Home);
SW_COMPONENT(GamePlayScene);
SW_COMPONENT(GameOver);
SW_COMPONENT(CharacterScreen);
namespace {

void StartMusic() {
  ExtInit* ext = ExtInit::Instance.get();
  if (!ext) return;
  if (Helper* helper = ext->object().GetComponent<Helper>()) helper->GameAudio();
}

void SkyIn() {
  if (FadingGroup::current) FadingGroup::current->Fade(1, 0.6f, true);
}

}  // namespace

void Home::Start() { StartRoutine(StartRoutine_()); }

void Home::EaseIn() {
  Screen<Home>::EaseIn();
  if (ExtInit* ext = ExtInit::Instance.get()) {
    ext->SetAchievement();
    ext->SetLeaderboards();
  }
}

sw::Routine Home::StartRoutine_() {
  StartMusic();
  EaseIn();
  co_await sw::WaitForSeconds(0.1f);
  SkyIn();
}

void GamePlayScene::Start() { StartMusic(); }

void GameOver::Start() { StartRoutine(StartRoutine_()); }

sw::Routine GameOver::StartRoutine_() {
  // The height the card shows, for the trace of a headless run.
  sw::Trace::Emit("gameover", {{"score", Distance::Value}});
  EaseIn();
  co_await sw::WaitForSeconds(0.1f);
  SkyIn();
}

void CharacterScreen::Start() { StartRoutine(StartRoutine_()); }

sw::Routine CharacterScreen::StartRoutine_() {
  EaseIn();
  co_await sw::WaitForSeconds(0.1f);
  SkyIn();
}

}  // namespace game
