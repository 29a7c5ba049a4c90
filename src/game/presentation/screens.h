// The screen of each scene: its entry and exit cascades.
#pragma once

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"
#include "run/ease_animation.h"

namespace game {

// The shape the screens share.
template <class Self>
class Screen : public sw::Component {
 public:
  sw::Ref<EaseAnimator> easeIn;
  sw::Ref<EaseAnimator> easeOut;
  // Each Self has its own copy, so Home::current and GameOver::current are separate.
  SW_STATIC(sw::Ref<Self>, current);

  template <class S>
  static void Describe(S& s) {
    // EaseIn is virtual, so the op registered through the base still reaches Home's override.
    s.field("easeIn", &Screen::easeIn)
        .field("easeOut", &Screen::easeOut)
        .op("EaseIn", &Screen::EaseIn)
        .op("EaseOut", &Screen::EaseOut);
  }
  // The cast holds only while each screen passes itself as Self, as in Home : Screen<Home>. A
  // screen that overrides Awake must call this one too, or `current` is not set to it.
  void Awake() override { current.Reset(static_cast<Self*>(this)); }
  virtual void EaseIn();
  void EaseOut(bool fadeSky);
};

class Home : public Screen<Home> {
 public:
  void Start() override;
  void EaseIn() override;

 private:
  sw::Routine StartRoutine_();
};

class GamePlayScene : public Screen<GamePlayScene> {
 public:
  void Start() override;
};

class GameOver : public Screen<GameOver> {
 public:
  void Start() override;

 private:
  sw::Routine StartRoutine_();
};

class CharacterScreen : public Screen<CharacterScreen> {
 public:
  void Start() override;

 private:
  sw::Routine StartRoutine_();
};

class RecordsScreen : public Screen<RecordsScreen> {
 public:
  void Start() override;

 private:
  sw::Routine StartRoutine_();
};

}  // namespace game
