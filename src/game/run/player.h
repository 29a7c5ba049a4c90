// The diving character: one-touch control (hold to crouch, release to jump, tap a screen half to
// steer in the air), its hand-made vertical physics, and the statics and events through which
// the rest of the game follows a dive. The end of a dive (Die, Win, Finish, the Kill routine)
// lives in dive_outcome.cpp.
#pragma once

#include <string>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

enum class State : int { idle = 0, crouching = 1, jumping = 2, falling = 3 };

class Player : public sw::Component {
 public:
  // Instance fields, in declared order.
  sw::Ref<sw::Object> shadow;
  float jumpPower = 0;
  float gravity = 0;
  float maxFallingSpeed = 0;
  float lateralSpeed = 0;
  sw::Ref<sw::Object> splash, dust, explosion;
  float gravityFactor = 1;
  float playerBorders = 0;
  sw::Vec3 moveDirection;
  float x = 0, y = 0, z = 0;

  // Statics, in declared order.
  SW_STATIC(sw::Ref<Player>, current);
  SW_STATIC(std::string, character);
  SW_STATIC(int, health, 0);
  SW_STATIC(sw::Tracker, OnJump);
  SW_STATIC(sw::Tracker, OnIdle);
  SW_STATIC(sw::Tracker, OnDie);
  SW_STATIC(sw::Tracker, OnSplash);
  SW_STATIC(sw::Tracker, OnLadderTop);
  SW_STATIC(sw::Tracker, OnInit);
  SW_STATIC(sw::Tracker, OnGameOver);
  SW_STATIC(bool, GameReady, false);
  SW_STATIC(State, state, State::idle);
  SW_STATIC(float, startingHeight, 0);

  template <class S>
  static void Describe(S& s);

  void Awake() override;
  void Start() override;
  void Update() override;

  void Init(bool progress);
  void Ready();
  void LadderTop();
  void Respawn();
  bool Flying() const;
  int GetTouchSide() const;

  // The end of a dive.
  void Die(bool explode);
  void Win();
  void Finish(bool died);
  void SetAchievement();
  void SetHighestDive(int disMeter);
  // Whether this dive has had its end (Die or Win) since the last Ready: a dive ends once.
  bool DiveEnded() const { return diveEnded_; }

  // Raises a player event and records it in the trace.
  static void Raise(sw::Tracker& event, const char* name);

 private:
  sw::Routine Kill();
  bool diveEnded_ = false;
  bool heartPending_ = false;  // hit: the heart it costs is not taken yet
};

}  // namespace game
