#include "navigation/pause_key.h"

#include "host/ext_init.h"
#include "host/send_msg_android_util.h"
#include "navigation/scene_loader.h"
#include "navigation/settings_menu.h"
#include "platform/builtin/ui.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"
#include "run/game_time.h"
#include "run/manager.h"

namespace game {

SW_COMPONENT(PauseKey);

namespace {

sw::Object* Panel() {
  Manager* m = Manager::current.get();
  return m ? m->GamePause.get() : nullptr;
}

sw::Object* CountdownDisplay() {
  Manager* m = Manager::current.get();
  return m ? m->GamepauseText.get() : nullptr;
}

void TellHost(bool paused) {
  if (SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance()) s->ClickPauseBtn(paused);
}

// The countdown's display and its routine go; its stop ends (whatever stops next holds instead).
void EndCountdown() {
  if (sw::Object* display = CountdownDisplay()) {
    if (auto* counting = display->GetComponent<GamePause>()) sw::World::Get().Destroy(counting);
    display->SetActive(false);
  }
  if (ExtInit* ext = ExtInit::Instance.get()) ext->m_gamepause = false;
  GameTime::Hold(Stop::Countdown, false);
}

}  // namespace

void PauseKey::Update() {
  if (!sw::Input::GetKeyDown("Escape") && !sw::Input::GetKeyDown("P")) return;
  // A key is the button's press, where the button could be pressed.
  sw::Button* b = pauseButton.get();
  if (b && b->object().activeInHierarchy()) b->Click();
}

void PauseKey::Pause() { PressPause(); }

void PauseKey::EndRun() { GameTime::SetPace(Pace::RunEnd); }

bool PressPause() {
  sw::Object* panel = Panel();
  if (!GameTime::InRun() || !panel || panel->activeSelf()) return false;
  // The continue offer and the end of a run have their own screen and their own answers.
  if (GameTime::pace() != Pace::Normal || GameTime::Holds(Stop::ExitDialog)) return false;
  if (SceneLoader* loader = SceneLoader::current.get(); loader && loader->Leaving()) return false;
  if (GameTime::Holds(Stop::Countdown)) EndCountdown();
  // Held before the panel shows, so nothing the panel's showing starts runs a moving frame.
  GameTime::Hold(Stop::PausePanel, true);
  panel->SetActive(true);
  TellHost(true);
  return true;
}

void PressResume() {
  sw::Object* panel = Panel();
  if (!panel || !panel->activeSelf() || GameTime::Away()) return;
  panel->SetActive(false);
  GameTime::Hold(Stop::PausePanel, false);
  TellHost(false);
  sw::Object* display = CountdownDisplay();
  if (!display) return;  // nothing to count down on: the run goes on at once
  GameTime::Hold(Stop::Countdown, true);
  if (ExtInit* ext = ExtInit::Instance.get()) ext->m_gamepause = true;
  display->SetActive(true);
  display->AddComponent<GamePause>();
}

void CountdownEnded() { EndCountdown(); }

}  // namespace game
