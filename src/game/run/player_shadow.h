// The character's shadow: follows it across at a fixed height and shrinks as it climbs away.
#pragma once

#include "platform/objects/component.h"
#include "platform/scene/schema.h"

namespace game {

class PlayerShadow : public sw::Component {
 public:
  float altitude = 0;  // the shadow's own height, taken on start

  template <class S>
  static void Describe(S& s) {
    s.field("altitude", &PlayerShadow::altitude);
  }

  void Start() override;
  void Update() override;
};

}  // namespace game
