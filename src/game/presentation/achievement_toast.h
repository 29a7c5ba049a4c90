// The toast of an achievement: its badge and name slide in at the top of whatever screen shows
// (in a dive at the bottom, clear of its interface and of the diver), over everything, for a few
// seconds. Each earned badge is toasted once, in the order of the
// goals; the saves mark it toasted as it appears, so a badge earned just before a kill shows
// its toast at the next start instead.
#pragma once

#include <string>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"

namespace sw {
class Image;
class RectTransform;
class Text;
}  // namespace sw

namespace game {

// Where the toast shows on a screen that has its own interface at the top (the dive: hearts,
// height, diamonds, the pause button): a rect of that screen's canvas, whose anchors, pivot and
// height the band takes (the toast's canvas is laid out as every screen's is); it slides in
// from the side there instead of over the interface. Without one the band comes down from the
// top of the screen.
class ToastPlace : public sw::Component {
 public:
  SW_STATIC(sw::Ref<ToastPlace>, current);
  template <class S>
  static void Describe(S&) {}
  void Awake() override { current.Reset(this); }
};

class AchievementToast : public sw::Component {
 public:
  SW_STATIC(sw::Ref<AchievementToast>, intance);
  sw::Ref<sw::RectTransform> band;
  sw::Ref<sw::Image> badge;
  sw::Ref<sw::Text> headline, name;

  template <class S>
  static void Describe(S&) {}
  // The one toast overlay, made on first use; it lives until the game ends.
  static AchievementToast* Intance();
  // The badge being toasted, empty when none.
  const std::string& showing() const { return showing_; }
  // The saves went from revision `before` to `after` by a change that earns no badge (the play
  // time): looked through before it, they need no new look.
  void EarnedNothing(unsigned long long before, unsigned long long after) {
    if (lookedAt_ == before) lookedAt_ = after;
  }

  void Awake() override;
  void Update() override;

  static constexpr float kShownFor = 3.0f;

 private:
  sw::Routine Show(std::string id);
  std::string showing_;
  unsigned long long lookedAt_ = ~0ull;  // the saves' revision last looked through
};

}  // namespace game
