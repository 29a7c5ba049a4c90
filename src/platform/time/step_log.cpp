#include "platform/time/step_log.h"

#include <cfloat>
#include <cmath>

namespace sw {

float AddRepeated(float x, float c, int64_t n) {
  while (n > 0) {
    const float before = x;
    x = x + c;
    --n;
    if (n == 0) break;
    if (!std::isfinite(x) || c == 0) return x + c;  // stays where it is from here on
    // The quick way needs x moving away from zero inside one power of two, and the step just
    // taken inside it too: from there on every sum rounds alike.
    const float ax = std::fabs(x);
    if ((x > 0) != (c > 0) || ax < FLT_MIN || std::fabs(before) < FLT_MIN) continue;
    const int e = std::ilogb(ax);
    if (std::ilogb(std::fabs(before)) != e || (before > 0) != (x > 0)) continue;
    const double top = std::ldexp(1.0, e + 1);  // the next power of two
    const double ulp = std::ldexp(1.0, e - 23);
    const float next = x + c;
    if (double(std::fabs(next)) >= top) continue;
    const double d = std::fabs(double(next) - double(x));  // exact: both are multiples of ulp
    if (d == 0) return x;  // the step is lost in rounding: x never moves again
    // Steps whose sums stay below the next power of two: |x| + j·d < top.
    const int64_t room = int64_t((top - double(ax)) / ulp), stride = int64_t(d / ulp);  // exact
    const int64_t fit = (room - 1) / stride;
    const int64_t take = fit < n ? fit : n;
    if (take <= 0) continue;
    const double moved = double(take) * d;
    x = float(x > 0 ? double(x) + moved : double(x) - moved);  // a multiple of ulp: exact
    n -= take;
  }
  return x;
}

void StepLog::Record(int64_t frame, float dt) {
  SW_ASSERT(frame == last() + 1 || (runs_.empty() && holds_.empty()),
            "the step log is given frames out of order");
  if (runs_.empty()) base_ = frame - 1;
  if (!runs_.empty() && runs_.back().dt == dt &&
      std::signbit(runs_.back().dt) == std::signbit(dt)) {
    runs_.back().last = frame;
    return;
  }
  runs_.push_back({dt, frame});
}

void StepLog::Hold(int64_t after) {
  SW_ASSERT(after >= base_, "a sleeper holds frames the log forgot");
  ++holds_[after];
}

void StepLog::Release(int64_t after) {
  auto it = holds_.find(after);
  SW_ASSERT(it != holds_.end(), "a sleeper lets go of frames it never held");
  if (it != holds_.end() && --it->second == 0) holds_.erase(it);
}

void StepLog::ForgetUnheld() {
  // The last run stays: the next frame's step most likely joins it.
  const int64_t upTo = holds_.empty() ? last() : holds_.begin()->first;
  while (runs_.size() > 1 && runs_.front().last <= upTo) {
    base_ = runs_.front().last;
    runs_.pop_front();
  }
}

}  // namespace sw
