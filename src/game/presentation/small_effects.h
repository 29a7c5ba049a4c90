// Small behaviours the scene puts on objects: a sprite that dims while the character is in the
// air, a configured tween that plays on every switch-on, a one-shot effect that hides itself
// once its sound is over, and a steady spin.
#pragma once

#include "platform/objects/component.h"
#include "platform/scene/schema.h"

namespace game {

class FadeOnJump : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void OnEnable() override;
  void OnDisable() override;
  void OnJump();
  void OnIdle();

 private:
  sw::Tracker::Id jumpId_ = 0, idleId_ = 0;
};

class PlayOnEnable : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void OnEnable() override;
};

class EffectHandler : public sw::Component {
 public:
  template <class S>
  static void Describe(S& s) {
    s.op("Remove", &EffectHandler::Remove);
  }
  void OnEnable() override;
  void Remove();
};

class RotateIndefinitely : public sw::Component {
 public:
  float speed = 0;  // degrees per second of game time; positive turns clockwise on screen
  template <class S>
  static void Describe(S& s) {
    s.field("speed", &RotateIndefinitely::speed);
  }
  void Update() override;
};

}  // namespace game
