// The steering lesson. Until the player has once steered in the air, every fall shows an arrow
// over each half of the screen with the words that say what a tap there does; the first steer
// takes them away for good ("tutoSteer" := 1). The hold hint of the run manager stays as it is.
// A dive's end fades the hint out, unless a panel of the run opens over it (the checkpoint panel
// after a splash): then it goes at once, so that no arrow shows round the panel's edges.
#pragma once

#include "platform/objects/component.h"
#include "platform/scene/schema.h"
#include "platform/tween/tween.h"

namespace game {

class SteerHint : public sw::Component {
 public:
  float fadeIn = 0.2f;   // seconds, real time
  float fadeOut = 0.3f;  // seconds, real time

  template <class S>
  static void Describe(S& s) {
    s.field("fadeIn", &SteerHint::fadeIn).field("fadeOut", &SteerHint::fadeOut);
  }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Whether the lesson is still to be learnt.
  static bool Pending();

 private:
  void Show();
  void Hide();
  bool showing_ = false;
  sw::Tween fade_;
  sw::Tracker::Id jumpId_ = 0, dieId_ = 0, splashId_ = 0;
};

}  // namespace game
