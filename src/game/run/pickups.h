// What the character touches: diamonds (the saved balance and its label), slow-motion
// power-ups, and the zones that end a dive (the water, and every hazard's hit zone).
#pragma once

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

class Diamond : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void OnTriggerEnter(sw::Object& other) override;
};

class Diamonds : public sw::Component {
 public:
  SW_STATIC(sw::Ref<Diamonds>, current);
  template <class S>
  static void Describe(S& s) {
    s.op("UpdateUI", &Diamonds::UpdateUI);
  }
  void Awake() override;
  void Start() override;
  // The badge follows the saved balance whoever changes it (a purchase, a reward).
  void LateUpdate() override;
  void UpdateUI();

 private:
  unsigned long long shownRevision_ = 0;
};

class PowerUp : public sw::Component {
 public:
  SW_STATIC(float, remainningDuration, 0);
  int slowMoPercent = 0;
  float effectDuration = 0;

  template <class S>
  static void Describe(S& s) {
    s.field("slowMoPercent", &PowerUp::slowMoPercent)
        .field("effectDuration", &PowerUp::effectDuration);
  }
  void OnTriggerEnter(sw::Object& other) override;
  SW_STATIC(float, slowScale, 1);                  // the scale of the slow motion last started
  bool Busy() const { return effect_.Running(); }  // the slow motion it started still runs

 private:
  sw::Routine TrackEffect();
  sw::RoutineHandle effect_;
};

class RespawnPlayer : public sw::Component {
 public:
  bool win = false;
  bool explode = false;
  // A hazard that kills vanishes with its zone; the sea stays where it is, deadly or not, or
  // the next dive would fall through the place where it was.
  bool vanish = true;

  template <class S>
  static void Describe(S& s) {
    s.field("win", &RespawnPlayer::win)
        .field("explode", &RespawnPlayer::explode)
        .field("vanish", &RespawnPlayer::vanish);
  }
  void OnTriggerEnter(sw::Object& other) override;
};

}  // namespace game
