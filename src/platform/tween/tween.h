// Tweens: timed moves of a value from where it is to where it should be, the way the game
// animates menus, the ladder growing and the camera kicks. The module knows nothing of game
// objects: a tween reaches its target only through a getter/setter pair, and an optional lifetime
// token tells it when the target is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/tween/ease.h"

namespace sw {

// The numbers are the ones scene data uses (TweenAnimation.loopType).
enum class LoopType { Restart = 0, PingPong = 1, Incremental = 2 };

class TweenEngine;
namespace detail {
struct TweenState;
}

// A handle; copying shares the same tween. A default-constructed handle is empty; every call on
// an empty or dead handle is a no-op (queries answer false / 0). Handles may outlive the engine.
class Tween {
 public:
  Tween() = default;

  Tween& Ease(int easeCode, float overshootOrAmplitude = ease::kDefaultOvershoot, float period = 0);
  // Only before the tween has started; a negative delay counts as none.
  Tween& Delay(float seconds);
  // loops counts cycles (a ping-pong there-and-back is 2); -1 loops for ever, anything else below 1
  // means a single cycle. Incremental: every cycle starts where the last ended and adds the same
  // change again. Shakes treat Incremental as Restart.
  Tween& Loop(int loops, LoopType type = LoopType::Restart);
  // Called once when the last cycle ends, or on Complete / Kill(true). Never for -1 loops.
  Tween& OnComplete(std::function<void()> fn);
  // Default false: a tween dies when it completes. A kept one stays alive (IsActive and
  // IsComplete) after completing, holding its end value, until killed.
  Tween& KeepAtEnd(bool keep = true);
  // true: advances with unscaled (real) time, so pause menus can animate while the game is frozen.
  Tween& RealTime(bool realTime = true);
  // The tween dies silently (no setter call, no OnComplete) once this expires: the target is gone.
  Tween& LiveWith(std::weak_ptr<void> lifetime);
  // End value = start value + the given end. Read when the tween starts, so set it before.
  Tween& Relative(bool relative = true);

  void Pause();
  void Play();
  bool IsPlaying() const;  // alive, not paused and not complete (true during the delay)
  // complete=true first does what Complete() does.
  void Kill(bool complete = false);
  // Jumps to the end of the last cycle, sets that value and fires OnComplete. Does nothing on a
  // -1 loop tween, which has no end (so Kill(true) then just kills it).
  void Complete();
  bool IsActive() const;
  bool IsComplete() const;
  float Elapsed() const;  // seconds into the current cycle (0 during the delay)
  int CompletedLoops() const;

 private:
  friend class TweenEngine;
  Tween(std::weak_ptr<detail::TweenState> s, detail::TweenState* state)
      : s_(std::move(s)), state_(state) {}
  // The tween while it lives, or null, without taking a share of it (queries are asked every
  // frame): for the calls that run none of its callbacks, so nothing can end it under them.
  detail::TweenState* Peek() const;
  std::weak_ptr<detail::TweenState> s_;
  detail::TweenState* state_ = nullptr;  // valid while s_ has not expired
};

class TweenEngine {
 public:
  TweenEngine();
  ~TweenEngine();
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // Value tweens. The start value is read from the getter when the tween starts (after its delay),
  // so a target moved during the delay tweens from where it is then. An empty getter or setter
  // gives an empty handle.
  Tween To(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration);
  Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration);
  Tween To(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration);
  // Euler-angle rotation (degrees) that turns the shortest way: each axis' end angle is brought
  // within +-180 degrees of the start before tweening, and the last value set is the given end
  // angle itself. Relative rotations add the given angles as they are (+360 is a full spin).
  Tween Rotate(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 endEuler,
               float duration);
  // Shake of a position in the x-y plane (the game is flat; z is left alone). It runs through
  // about vibrato * duration offsets of `strength` length (shrinking linearly to 0 over the
  // duration when fadeOut), each pointing the opposite way to the previous one turned by up to
  // `randomness` degrees (0-180) either side, and ends exactly where it started: the final set is
  // the start value. `random(a, b)` must give floats in [a, b] from the engine's one seeded
  // source so headless runs stay repeatable. Shakes ease Linear unless told otherwise, so the
  // vibrato stays even.
  Tween Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration,
              float strength, int vibrato, float randomness, bool fadeOut,
              std::function<float(float, float)> random);

  // Advances every live tween once, in creation order. Tweens created during Update start on the
  // next one; callbacks may kill any tween, themselves included, or all of them.
  void Update(float scaledDt, float unscaledDt);
  void KillAll();  // no setter calls, no OnComplete
  size_t ActiveCount() const;

 private:
  Tween Add(std::shared_ptr<detail::TweenState> s);
  void Sweep();

  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
  std::vector<std::shared_ptr<detail::TweenState>> pending_;  // created during Update
  bool updating_ = false;
};

}  // namespace sw
