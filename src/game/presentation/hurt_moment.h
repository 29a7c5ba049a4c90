// The moment of a hit. The character is already on its way back to the ladder top when the
// hit is reported, so a stand-in of it stays where it was struck: it flashes red, shakes and
// tumbles away; at the same instant the heart the hit costs pops off the HUD. Pure show: it
// draws no random numbers and changes nothing the dive's outcome reads, so the outcome keeps
// its timings.
#pragma once

#include <memory>

#include "platform/builtin/components.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace sw {
class Image;
}

namespace game {

class HurtMoment : public sw::Component {
 public:
  sw::Ref<sw::Object> heartPop;  // an image on the HUD that stands in for the heart being lost
  float duration = 0.5f;         // seconds of game time; the hearts display drops the heart then

  template <class S>
  static void Describe(S& s) {
    s.field("heartPop", &HurtMoment::heartPop).field("duration", &HurtMoment::duration);
  }
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void OnHit();
  void PopHeart();
  void EndPop();

  sw::Tracker::Id dieId_ = 0;
  // Where and how the character was last seen in the air.
  sw::Vec3 seenAt_;
  std::shared_ptr<sw::Sprite> seenSprite_;
  bool seenFlipX_ = false;
  float t_ = -1;     // time into the moment; below 0 when none runs
  float popT_ = -1;  // time into the heart's pop
  float hiddenFor_ = 0;
  sw::Ref<sw::Image> lostHeart_;
  sw::Vec3 heartScale_{1, 1, 1};
};

}  // namespace game
