// Things that wait far from where the game is played: components out of the per-frame list and
// routines that are not resumed, filed by the height they wake at, so that a frame looks only at
// the few near its watchers (the camera, and the bodies) instead of at every sleeper.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/objects/statics.h"

namespace sw {

class Component;
struct RoutineState;

// Who wakes a sleeper by coming near: the main camera only, or the bodies as well (what can
// touch the character must be awake wherever the character is, even away from the camera).
enum class Watch : uint8_t { Camera, CameraAndBodies };

// A height that looks for sleepers: the camera's, or a body's.
struct Watcher {
  float y;
  bool body;
};

// Off: nothing sleeps; every sleeper stays in the frame as an always-awake twin would (the
// tests compare the two).
struct Sleeping {
  SW_STATIC(bool, allowed, true);
};

struct Sleeper {
  float y = 0, reach = 0;
  Watch watch = Watch::Camera;
  Component* component = nullptr;
  std::shared_ptr<RoutineState> routine;
  // Near when |y - watcher| <= reach: the sleeper's own words for "near".
  bool Near(const Watcher& w) const {
    return (!w.body || watch == Watch::CameraAndBodies) && std::fabs(y - w.y) <= reach;
  }
};

class Sleepers {
 public:
  using Place = std::multimap<float, Sleeper>::iterator;
  Place Add(Sleeper s) {
    if (s.reach > maxReach_) maxReach_ = s.reach;
    const float y = s.y;
    return byHeight_.emplace(y, std::move(s));
  }
  void Remove(Place p) {
    byHeight_.erase(p);
    if (byHeight_.empty()) maxReach_ = 0;
  }
  // The places of the sleepers near any of the watchers, nearest-first per watcher, each once.
  void Near(const std::vector<Watcher>& watchers, std::vector<Place>& out) {
    out.clear();
    if (byHeight_.empty()) return;
    for (const Watcher& w : watchers) {
      // The filing is by height, the test each sleeper's own; a margin so that rounding in
      // the bounds never leaves one out.
      const double margin = 1.0 + std::fabs(double(w.y)) * 1e-6;
      auto it = byHeight_.lower_bound(float(double(w.y) - maxReach_ - margin));
      const float hi = float(double(w.y) + maxReach_ + margin);
      for (; it != byHeight_.end() && it->first <= hi; ++it)
        if (it->second.Near(w)) {
          bool seen = false;
          for (Place p : out) seen = seen || p == it;
          if (!seen) out.push_back(it);
        }
    }
  }
  bool empty() const { return byHeight_.empty(); }
  size_t size() const { return byHeight_.size(); }
  std::multimap<float, Sleeper>& all() { return byHeight_; }

 private:
  std::multimap<float, Sleeper> byHeight_;
  float maxReach_ = 0;
};

}  // namespace sw
