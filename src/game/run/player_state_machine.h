// The character's look: its standing or crouching picture by the dive state, and for the
// default character the falling animation while it drops.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/render/texture.h"
#include "platform/scene/schema.h"

namespace sw {
class SpriteRenderer;
class SpriteAnimator;
}  // namespace sw

namespace game {

class PlayerStateMachine : public sw::Component {
 public:
  std::vector<std::shared_ptr<sw::Sprite>> states;  // [0] standing, [1] crouching
  sw::SpriteRenderer* mySprite = nullptr;
  SW_STATIC(int, currState, 0);

  template <class S>
  static void Describe(S& s) {
    s.field("states", &PlayerStateMachine::states);
  }

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

  void UpdateState();
  bool IncorrectState() const;

 private:
  void Show();
  sw::SpriteAnimator* animation() const;
};

}  // namespace game
