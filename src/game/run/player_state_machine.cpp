/*
 * Picks the diver's picture from the shared dive state: crouching shows the second sprite, every
 * other state the first. A change is noticed in LateUpdate, which for the one animated character
 * also hands the renderer to the animator during a fall.
 */
#include "run/player_state_machine.h"

#include <string>

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/scene/resources.h"
#include "run/player.h"

namespace game {

SW_COMPONENT(PlayerStateMachine);

namespace {

// Only the first character was drawn falling; the others keep their standing picture.
constexpr const char* kAnimatedCharacter = "0walter";

}  // namespace

void PlayerStateMachine::Awake() {
  // Loaded once: a character chosen while the dive runs shows from the next scene on.
  if (states.size() < 2) states.resize(2);
  const std::string base = "Players/" + Player::character;
  // A failed load keeps whatever picture the slot already held.
  if (auto up = sw::Resources::LoadSprite(base + "-up")) states[0] = up;
  if (auto down = sw::Resources::LoadSprite(base + "-down")) states[1] = down;
}

sw::SpriteAnimator* PlayerStateMachine::animation() const {
  return GetComponent<sw::SpriteAnimator>();
}

void PlayerStateMachine::OnEnable() {
  mySprite = GetComponent<sw::SpriteRenderer>();
  if (auto* a = animation()) a->SetEnabled(false);
  UpdateState();
}

void PlayerStateMachine::Show() {
  if (mySprite && currState >= 0 && currState < int(states.size()))
    mySprite->sprite = states[size_t(currState)];
}

void PlayerStateMachine::UpdateState() {
  currState = Player::state == State::crouching ? 1 : 0;
  Show();
}

bool PlayerStateMachine::IncorrectState() const {
  if (Player::state == State::crouching) return currState == 0;
  return currState == 1;
}

void PlayerStateMachine::LateUpdate() {
  if (IncorrectState()) UpdateState();
  // For the others the animator stays off, as OnEnable left it.
  if (Player::character != kAnimatedCharacter) return;
  sw::SpriteAnimator* a = animation();
  if (Player::state == State::falling) {
    if (a) a->SetEnabled(true);
  } else {
    if (a) a->SetEnabled(false);
    // Falling and idle both map to picture 0, so the check above sees no change on landing; the
    // picture is put back here, over the animator's last frame.
    Show();
  }
}

}  // namespace game
