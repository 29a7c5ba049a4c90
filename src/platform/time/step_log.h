// The scaled step of every recent frame, so that something that slept through frames (a far
// cloud, a far bird) can be told exactly the steps it missed and come out bit for bit where it
// would have been had it run every frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>

#include "platform/base/check.h"

namespace sw {

// `x` after `n` times `x += c` in float arithmetic: the same bits, in a few steps for each power
// of two that x passes instead of n. Within one power of two every sum rounds by the same rule
// (after at most one step, which settles a tie's rounding), so the sums go up by one fixed amount.
float AddRepeated(float x, float c, int64_t n);

// The world's one log: every frame's scaled step, as runs of equal steps. The game step is
// fixed, so a new run starts only where the time scale changes. Sleepers (components, routines,
// the records of the far clouds and birds) hold the frames after the one they are accounted up
// to; the log forgets what no one holds.
class StepLog {
 public:
  // Frame `frame`'s scaled step; frames come in order, one call each.
  void Record(int64_t frame, float dt);
  // The steps of frames `after` + 1 … `upTo`, in order, as runs: f(step, count). Only frames the
  // log still holds may be asked for.
  template <class F>
  void ForEach(int64_t after, int64_t upTo, F&& f) const {
    SW_ASSERT(after >= base_ || upTo <= after, "a sleeper asks for a frame the log forgot");
    SW_ASSERT(upTo <= last(), "a sleeper asks for a frame not played yet");
    auto it = FirstRunAfter(after);
    int64_t first = it == runs_.begin() ? base_ + 1 : (it - 1)->last + 1;  // the run's first frame
    for (; it != runs_.end(); ++it) {
      const Run& r = *it;
      const int64_t lo = first > after + 1 ? first : after + 1;
      const int64_t hi = r.last < upTo ? r.last : upTo;
      if (hi >= lo) f(r.dt, hi - lo + 1);
      first = r.last + 1;
      if (first > upTo) break;
    }
  }
  // The frames after `after` are needed until Release(after).
  void Hold(int64_t after);
  void Release(int64_t after);
  // Forgets the frames up to the oldest held (every frame, when none is held).
  void ForgetUnheld();
  int64_t first() const { return base_ + 1; }
  int64_t last() const { return runs_.empty() ? base_ : runs_.back().last; }
  size_t runs() const { return runs_.size(); }
  size_t holds() const { return holds_.size(); }
  void Clear() {
    runs_.clear();
    holds_.clear();
    base_ = 0;
  }

 private:
  struct Run {
    float dt;
    int64_t last;  // the run holds the frames after the previous run's last, up to this one
  };
  std::deque<Run> runs_;
  int64_t base_ = 0;                  // frames up to this one are forgotten
  std::map<int64_t, int64_t> holds_;  // frame after which a sleeper needs the steps: how many

  // The first run that holds a frame after `frame`.
  std::deque<Run>::const_iterator FirstRunAfter(int64_t frame) const {
    return std::upper_bound(runs_.begin(), runs_.end(), frame,
                            [](int64_t f, const Run& r) { return f < r.last; });
  }
};

// The frames a sleeper missed: after `after`, up to `upTo`.
class MissedSteps {
 public:
  MissedSteps(const StepLog& log, int64_t after, int64_t upTo)
      : log_(&log), after_(after), upTo_(upTo) {}
  int64_t frames() const { return upTo_ > after_ ? upTo_ - after_ : 0; }
  // f(step, count) for each run of equal steps, in frame order.
  template <class F>
  void ForEachRun(F&& f) const {
    if (upTo_ > after_) log_->ForEach(after_, upTo_, f);
  }
  // `x` after `x += step` for every missed frame (a clock kept by summing the frames' steps).
  float Accumulate(float x) const {
    ForEachRun([&x](float dt, int64_t n) { x = AddRepeated(x, dt, n); });
    return x;
  }

 private:
  const StepLog* log_;
  int64_t after_, upTo_;
};

}  // namespace sw
