// Three small parts of the world: a ladder segment (the shared segment height and where the
// next one goes), the tie between the ladder top's return and another animation, and the
// drifting sky decorations.
#pragma once

#include "platform/base/math.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/objects/statics.h"
#include "platform/scene/schema.h"

namespace game {

class Distance;
class EaseAnimation;

class Ladder : public sw::Component {
 public:
  sw::Ref<Distance> fakeDistance;
  int fakeValue = 0;
  SW_STATIC(float, height, 5.3f);
  SW_STATIC(sw::Vec3, currExtensionPos);

  template <class S>
  static void Describe(S& s) {
    s.field("fakeDistance", &Ladder::fakeDistance).field("fakeValue", &Ladder::fakeValue);
  }
  void OnEnable() override;
  void Start() override;
};

class CallLadderTop : public sw::Component {
 public:
  sw::Ref<EaseAnimation> caller;

  template <class S>
  static void Describe(S& s) {
    s.field("caller", &CallLadderTop::caller).op("BringLadderTop", &CallLadderTop::BringLadderTop);
  }
  void Awake() override;
  void BringLadderTop();
};

class Cloud : public sw::Component {
 public:
  sw::Vec3 target;
  float speed = 0;
  int dir = 1;

  template <class S>
  static void Describe(S& s) {
    s.field("target", &Cloud::target).field("speed", &Cloud::speed).field("dir", &Cloud::dir);
  }
  void Start() override;
  void Update() override;
  void OnWake(const sw::MissedSteps& missed) override;
  bool WentOutOfScreen() const;

 private:
  bool OutOfScreen(float x) const;
  // Far from the camera (more than three screens up or down) a cloud does not move frame by
  // frame: it sleeps (out of the frame's updates), counts the game time it missed and, once the
  // camera comes near, goes the whole way at once, turning at the edges as it would have.
  void CatchUp(float seconds);
  bool asleep_ = false;
  float asleepY_ = 0, missed_ = 0;
};

}  // namespace game
