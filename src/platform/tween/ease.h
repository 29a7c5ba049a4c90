// Easing curves for tweens. The codes are stored in scene files, so their numbers never change.
#pragma once

namespace sw {

namespace ease {
// Scene data refers to curves by these numbers.
enum Code : int {
  kUnset = 0,  // behaves as kOutQuad, so a scene that never chose a curve still eases out
  kLinear = 1,
  kInSine = 2,
  kOutSine = 3,
  kInOutSine = 4,
  kInQuad = 5,
  kOutQuad = 6,
  kInOutQuad = 7,
  kInCubic = 8,
  kOutCubic = 9,
  kInOutCubic = 10,
  kInQuart = 11,
  kOutQuart = 12,
  kInOutQuart = 13,
  kInQuint = 14,
  kOutQuint = 15,
  kInOutQuint = 16,
  kInExpo = 17,
  kOutExpo = 18,
  kInOutExpo = 19,
  kInCirc = 20,
  kOutCirc = 21,
  kInOutCirc = 22,
  kInElastic = 23,
  kOutElastic = 24,
  kInOutElastic = 25,
  kInBack = 26,
  kOutBack = 27,
  kInOutBack = 28,
  kInBounce = 29,
  kOutBounce = 30,
  kInOutBounce = 31,
  kFlash = 32,
  kInFlash = 33,
  kOutFlash = 34,
  kInOutFlash = 35,
};
constexpr int kDefault = kOutQuad;  // what a new tween uses; unknown codes fall back to it too
constexpr float kDefaultOvershoot = 1.70158f;
}  // namespace ease

// Eased fraction of a move that is `time` seconds into `duration` seconds: 0 at time 0 and exactly
// 1 at time == duration, except for the flash family (below). Times outside [0, duration] are
// clamped, a duration <= 0 counts as finished (1), and the result is never NaN.
//
// overshootOrAmplitude: Back's overshoot s (InOut uses s * 1.525); Elastic's amplitude (below 1 it
//   is raised to 1); the number of flashes for the flash family.
// Non-finite overshootOrAmplitude or period fall back to their defaults.
// period: Elastic's period (0 means 0.3 of the duration, 0.45 for InOut); for the flash family the
//   damping strength (below).
//
// Flash family: the value runs 0 -> 1 -> 0 -> 1 ... with one rise or fall per step of
// duration / overshootOrAmplitude. Rising steps follow the shape (linear, quadratic in, quadratic
// out, quadratic in-out); falling steps play the same shape backwards, value = shape(1 - u) where
// u is the fraction through the step. Where the last step is cut short the value stops part way,
// so the end value is 1 for an odd whole number of flashes, 0 for an even one, and in between
// otherwise: with the default 1.70158 flashes the ends are Flash 0.29842, InFlash 0.0890545,
// OutFlash 0.507786, InOutFlash 0.178109. A flash count of 0 or less counts as 1 flash.
// Damping: period <= 0 keeps every flash at full height; period > 0 scales step k (1-based) by
// ((flashes - k + 1) / flashes) ^ period, so later flashes are lower and period 1 decays linearly.
float Evaluate(int easeCode, float time, float duration,
               float overshootOrAmplitude = ease::kDefaultOvershoot, float period = 0);

}  // namespace sw
