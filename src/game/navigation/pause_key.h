// The keyboard's way to the pause panel: Escape (the back key) or P during a dive presses the
// pause button, so a player at a keyboard stops the game the way a finger does.
#pragma once

#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace sw {
class Button;
}

namespace game {

class PauseKey : public sw::Component {
 public:
  sw::Ref<sw::Button> pauseButton;
  template <class S>
  static void Describe(S& s) {
    s.field("pauseButton", &PauseKey::pauseButton);
  }
  void Update() override;
};

}  // namespace game
