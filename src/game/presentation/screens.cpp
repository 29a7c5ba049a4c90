/*
 * Brings each scene's interface in and out and sets off its music and sky. Most screens start a
 * routine that settles the sky and then plays the entry cascade; RecordsScreen plays the cascade
 * first and settles the sky 0.1 seconds later, while GamePlayScene starts only the music. The
 * music and sky steps do nothing when the object they act on is absent.
 */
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

// The bodies of EaseIn and EaseOut live in this source file, so a new screen type needs its own
// line here or its uses elsewhere will not link.
template class Screen<Home>;
template class Screen<GamePlayScene>;
template class Screen<GameOver>;
template class Screen<CharacterScreen>;
template class Screen<RecordsScreen>;

SW_COMPONENT(Home);
SW_COMPONENT(GamePlayScene);
SW_COMPONENT(GameOver);
SW_COMPONENT(CharacterScreen);
SW_COMPONENT(RecordsScreen);
namespace {

void StartMusic() {
  ExtInit* ext = ExtInit::Instance.get();
  if (!ext) return;
  if (Helper* helper = ext->object().GetComponent<Helper>()) helper->GameAudio();
}

// The world is there from a screen's first picture; only the interface comes in.
void SkyIn() {
  if (FadingGroup::current) FadingGroup::current->Settle();
}

}  // namespace

void Home::Start() { StartRoutine(StartRoutine_()); }

void Home::EaseIn() {
  // The qualified call runs the shared cascade; an unqualified one would call this override again
  // without end.
  Screen<Home>::EaseIn();
  if (ExtInit* ext = ExtInit::Instance.get()) {
    ext->SetAchievement();
    ext->SetLeaderboards();
  }
}

sw::Routine Home::StartRoutine_() {
  StartMusic();
  SkyIn();
  EaseIn();
  co_return;
}

void GamePlayScene::Start() { StartMusic(); }

void GameOver::Start() { StartRoutine(StartRoutine_()); }

sw::Routine GameOver::StartRoutine_() {
  // The height the card shows, for the trace of a headless run.
  sw::Trace::Emit("gameover", {{"score", Distance::Value}});
  SkyIn();
  EaseIn();
  co_return;
}

void CharacterScreen::Start() { StartRoutine(StartRoutine_()); }

sw::Routine CharacterScreen::StartRoutine_() {
  SkyIn();
  EaseIn();
  co_return;
}

void RecordsScreen::Start() { StartRoutine(StartRoutine_()); }

sw::Routine RecordsScreen::StartRoutine_() {
  EaseIn();
  co_await sw::WaitForSeconds(0.1f);
  SkyIn();
}

}  // namespace game
