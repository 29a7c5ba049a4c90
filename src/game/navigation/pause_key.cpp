#include "navigation/pause_key.h"

#include "platform/builtin/ui.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/time/time.h"

namespace game {

SW_COMPONENT(PauseKey);

void PauseKey::Update() {
  if (!sw::Input::GetKeyDown("Escape") && !sw::Input::GetKeyDown("P")) return;
  sw::Button* b = pauseButton.get();
  // Only while the game runs and the button could be pressed: a key on the continue offer or on
  // the open panel does nothing.
  if (!b || sw::Time::timeScale() <= 0 || !b->object().activeInHierarchy()) return;
  b->Click();
}

}  // namespace game
