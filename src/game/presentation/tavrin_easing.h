// A configured tween that plays whenever chosen moments of the dive come: the character reset,
// at the ladder top, ready, jumping, hit, splashing into the sea, or the run ending.
#pragma once

#include "platform/scene/schema.h"
#include "run/ease_animation.h"

namespace game {

class TavrinEasing : public EaseAnimation {
 public:
  bool resetScaleOnEnable = false;
  bool onInit = false;
  bool onLadderTop = false;
  bool onIdle = false;
  bool onJump = false;
  bool onDie = false;
  bool onSplash = false;
  bool onGameover = false;

  template <class S>
  static void Describe(S& s) {
    EaseAnimation::Describe(s);
    s.template base<EaseAnimation>();
    s.field("resetScaleOnEnable", &TavrinEasing::resetScaleOnEnable)
        .field("onInit", &TavrinEasing::onInit)
        .field("onLadderTop", &TavrinEasing::onLadderTop)
        .field("onIdle", &TavrinEasing::onIdle)
        .field("onJump", &TavrinEasing::onJump)
        .field("onDie", &TavrinEasing::onDie)
        .field("onSplash", &TavrinEasing::onSplash)
        .field("onGameover", &TavrinEasing::onGameover);
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  void PlayIf(bool wanted);
  sw::Tracker::Id ids_[7] = {0, 0, 0, 0, 0, 0, 0};
};

}  // namespace game
