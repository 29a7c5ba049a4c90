// The scenery that fades together: one shared group alpha that pulls each sprite's alpha
// towards it from one side only while a fade runs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"
#include "platform/tween/tween.h"

namespace sw {
class SpriteRenderer;
}

namespace game {

class FadingGroup : public sw::Component {
 public:
  SW_STATIC(sw::Ref<FadingGroup>, current);
  SW_STATIC(float, fadingOutDuration, 0.3f);
  SW_STATIC(float, fadingInDuration, 1.0f);

  sw::Tween tweener;
  bool isFadingIn = false;
  bool isFadingOut = false;
  bool AutoFadeIn = false;
  // The alphas of sprites that are not objects now (the far clouds'), pulled as its sprites' are.
  std::vector<float>* unbuilt = nullptr;

  template <class S>
  static void Describe(S& s) {
    s.field("AutoFadeIn", &FadingGroup::AutoFadeIn);
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Fade(float value, float duration, bool from0);
  // The world as it stands when no fade runs: every sprite of the group at full alpha, at once.
  // A scene's first picture and the first one after a camera cut show it so, never a sky
  // still coming in behind whatever does not fade (the diver, the signs, the interface).
  void Settle();
  void Done();
  static float transparency();  // the group alpha, for tests
  static void SetTransparency(float t);

 private:
  void OnFarTraject();
  void OnCamInPlace();
  sw::Tracker::Id farId_ = 0, inPlaceId_ = 0;
  // The group's sprites, gathered again only when the world's trees change.
  std::vector<sw::SpriteRenderer*> sprites_;
  uint64_t spritesAt_ = 0;
  bool spritesKnown_ = false;
};

class JoinFadingGroup : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void Start() override;
};

}  // namespace game
