// Pausing when the window goes out of sight: the same pause the game's own pause button gives,
// so the player comes back to the pause panel and resumes through its countdown.
#include "game.h"
#include "host/ext_init.h"
#include "host/send_msg_android_util.h"
#include "navigation/settings_menu.h"
#include "platform/base/statics.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"
#include "run/manager.h"
#include "run/pickups.h"

namespace game {

namespace {
// Set when the focus pause had no panel to show; then coming back resumes by itself, since
// nothing on screen could.
SW_STATIC(bool, g_resumeOnFocus, false);
}  // namespace

void OnFocusLost() {
  g_resumeOnFocus = false;
  Manager* m = Manager::current.get();
  sw::Object* panel = m ? m->GamePause.get() : nullptr;
  if (!panel) {
    if (sw::World::Get().activeScene() == "GAMEPLAY" && sw::Time::timeScale() > 0) {
      sw::Time::SetTimeScale(0);
      g_resumeOnFocus = true;
    }
    return;
  }
  // A resume countdown runs in real time and would start the game again behind the player's
  // back: it is called off, and the panel comes back instead.
  sw::Object* countdown = m->GamepauseText.get();
  const bool counting = countdown && countdown->activeSelf();
  if (counting) {
    countdown->SetActive(false);
    if (auto* stale = countdown->GetComponent<GamePause>()) sw::World::Get().Destroy(stale);
    if (ExtInit* ext = ExtInit::Instance.get()) ext->m_gamepause = false;
  }
  // Already stopped for something else (the continue offer, the pause panel itself): that
  // screen stays as it is.
  if (sw::Time::timeScale() <= 0 && !counting) return;
  sw::Time::SetTimeScale(0);
  panel->SetActive(true);
  // The host hears of it as of a press of the pause button; during the countdown too, since the
  // resume press has told it the game goes on.
  if (SendMsgAndroidUtil* s = SendMsgAndroidUtil::Instance()) s->ClickPauseBtn(true);
}

void OnFocusGained() {
  if (!g_resumeOnFocus) return;
  g_resumeOnFocus = false;
  if (sw::World::Get().activeScene() == "GAMEPLAY" && sw::Time::timeScale() <= 0)
    sw::Time::SetTimeScale(PowerUp::PlayScale());
}

}  // namespace game
