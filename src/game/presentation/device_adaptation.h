// Layout that follows the device: tablet-shaped screens get their own scale or position, and a
// group of labels shares one font size however long their localised texts are.
#pragma once

#include "platform/base/math.h"
#include "platform/objects/component.h"
#include "platform/scene/schema.h"

namespace game {

class ipadAdapt : public sw::Component {
 public:
  enum class AdaptType : int { scale = 0, position = 1 };
  AdaptType adapt = AdaptType::scale;
  sw::Vec3 to;

  template <class S>
  static void Describe(S& s) {
    s.field("adapt", &ipadAdapt::adapt).field("to", &ipadAdapt::to);
  }
  void Awake() override;
};

class FontSizeRegulator : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void Start() override;
};

}  // namespace game
