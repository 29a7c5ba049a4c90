// The clocks every routine, tween and component reads. Sampled once per frame so that all of
// them see the same "now".
#pragma once

#include <cstdint>

#include "platform/base/statics.h"

namespace sw {

struct TimeClock {
  double delta = 0, unscaledDelta = 0, gameTime = 0, realTime = 0;
  float scale = 1;
  int64_t frame = 0;
  bool inEndOfFrame = false;
  int targetFrameRate = 60;
  bool operator==(const TimeClock&) const = default;
};

class Time {
 public:
  static float deltaTime() { return float(c_.delta); }  // scaled
  static float unscaledDeltaTime() { return float(c_.unscaledDelta); }
  static float timeScale() { return c_.scale; }
  static void SetTimeScale(float s) { c_.scale = s < 0 ? 0 : s; }
  static float time() { return float(c_.gameTime); }  // scaled time since start
  static double timeAsDouble() { return c_.gameTime; }
  static float realtimeSinceStartup() { return float(c_.realTime); }
  static double realtimeAsDouble() { return c_.realTime; }
  static int64_t frameCount() { return c_.frame; }
  static bool inEndOfFrame() { return c_.inEndOfFrame; }
  static int targetFrameRate() { return c_.targetFrameRate; }
  static void SetTargetFrameRate(int fps) { c_.targetFrameRate = fps; }

  // Engine side.
  using Clock = TimeClock;
  static Clock& clock() { return c_; }
  static void Advance(double unscaledDt) {
    ++c_.frame;
    c_.unscaledDelta = unscaledDt;
    c_.delta = unscaledDt * c_.scale;
    c_.gameTime += c_.delta;
    c_.realTime += unscaledDt;
  }

 private:
  SW_STATIC(Clock, c_);
};

}  // namespace sw
