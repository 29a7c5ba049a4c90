// Keyboard answers for a screen or a panel: Return presses the focused button (the default
// answer until the player moves the focus), Escape presses the back button, an arrow moves the
// focus to the nearest button that way on screen, Tab and Shift+Tab to the next and the previous
// one in reading order. Space presses too, but Space is also the jump: a panel that
// comes into view while a jump key is held, or shortly after a dive ended, is deaf to it, so a
// player still mashing the jump never picks an answer unseen. Of all the answers in view, the
// one shown last hears the keys, so a panel over a screen takes them from the screen. While the
// keyboard is what the player last pressed (in a dive too), a ring shows which button is focused.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/render/texture.h"
#include "platform/scene/schema.h"

namespace sw {
class Button;
class Object;
}  // namespace sw

namespace game {

class KeyAnswers : public sw::Component {
 public:
  sw::Ref<sw::Button> confirm;                      // the default answer
  sw::Ref<sw::Button> back;                         // Escape; none: Escape is left to the screen
  std::vector<sw::Ref<sw::Button>> buttons;         // what the focus goes to; the default too
  std::shared_ptr<sw::Sprite> ringRound, ringWide;  // the focus ring for round and wide buttons

  template <class S>
  static void Describe(S& s) {
    s.field("confirm", &KeyAnswers::confirm)
        .field("back", &KeyAnswers::back)
        .field("buttons", &KeyAnswers::buttons)
        .field("ringRound", &KeyAnswers::ringRound)
        .field("ringWide", &KeyAnswers::ringWide);
  }
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

  // True while the Escape key that a panel's back answer took is still held: the back key of
  // the screen below must not take it again.
  static bool EscapeTaken();
  // The real time a dive last ended (the water or a hit), and how long after it a panel that
  // comes into view does not take Space as an answer.
  SW_STATIC(double, diveEndedAt, -1e9);
  static constexpr double kJumpKeyDeafAfterDive = 2.5;
  static void DiveEnded();

 private:
  bool Listening() const;
  int IndexOf(const sw::Button* b) const;
  int Nearest(int from, sw::Vec2 way) const;
  int NextInReadingOrder(int from, int step) const;
  void Focus(int i);
  void ShowRing();
  sw::Button* Focused() const;
  int focus_ = -1;
  bool fresh_ = true;       // the frame it came into view: the key that opened it is not an answer
  bool spaceDeaf_ = false;  // came into view while the jump might still be meant for the dive
  sw::Ref<sw::Object> ring_;
};

}  // namespace game
