// The two hazards that come down on a falling character: the bomb, drifting right as it falls,
// and the diving bird, straight down. Both wait inactive in the scene until the run manager
// puts one above the character and switches it on; each falls faster than the character can
// and switches itself off once it has left the screen.
#pragma once

#include "platform/base/math.h"
#include "platform/objects/component.h"
#include "platform/scene/schema.h"

namespace game {

enum class FallerType : int { Bomb = 0, Bird = 1 };

class FallingAntagonist : public sw::Component {
 public:
  FallerType type = FallerType::Bomb;
  int FasterThanPlayerByPercent = 0;
  int minAppearance = 0, maxAppearance = 0;  // jumps before it may come again: [min, max)
  float speed = 0;                           // world units per second, fixed on start

  template <class S>
  static void Describe(S& s) {
    s.field("type", &FallingAntagonist::type)
        .field("FasterThanPlayerByPercent", &FallingAntagonist::FasterThanPlayerByPercent)
        .field("minAppearance", &FallingAntagonist::minAppearance)
        .field("maxAppearance", &FallingAntagonist::maxAppearance)
        .field("speed", &FallingAntagonist::speed);
  }

  void Start() override;
  void OnEnable() override;
  void Update() override;
  bool IsOutOfScreen() const;
};

}  // namespace game
