// Things that wait far from where the game is played: components out of the per-frame list and
// routines that are not resumed, filed by the height they wake at, so that a frame looks only at
// the few near its watchers (the camera, and the bodies) instead of at every sleeper.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/base/statics.h"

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
  std::multiset<float>::iterator reachPlace;  // among the filed reaches
  // Near when |y - watcher| <= reach: the sleeper's own words for "near".
  bool Near(const Watcher& w) const {
    return (!w.body || watch == Watch::CameraAndBodies) && std::fabs(y - w.y) <= reach;
  }
};

class Sleepers {
 public:
  using Place = std::multimap<float, Sleeper>::iterator;
  Place Add(Sleeper s) {
    s.reachPlace = reaches_.insert(s.reach);
    const float y = s.y;
    return byHeight_.emplace(y, std::move(s));
  }
  void Remove(Place p) {
    reaches_.erase(p->second.reachPlace);
    byHeight_.erase(p);
  }
  // The places of the sleepers near any of the watchers, each once, by height.
  void Near(const std::vector<Watcher>& watchers, std::vector<Place>& out) {
    out.clear();
    if (byHeight_.empty()) return;
    // The filing is by height, the test each sleeper's own; the heights looked at reach past
    // every watcher by the widest reach and a margin, so that rounding never leaves one out.
    windows_.clear();
    const double widest = std::isfinite(*reaches_.rbegin()) ? double(*reaches_.rbegin()) : 1e300;
    for (const Watcher& w : watchers) {
      const double margin = widest + 1.0 + std::fabs(double(w.y)) * 1e-6;
      windows_.push_back({double(w.y) - margin, double(w.y) + margin});
    }
    std::sort(windows_.begin(), windows_.end());
    size_t i = 0;
    while (i < windows_.size()) {
      double lo = windows_[i].first, hi = windows_[i].second;
      for (++i; i < windows_.size() && windows_[i].first <= hi; ++i)
        hi = std::max(hi, windows_[i].second);
      const float top = float(hi);
      for (auto it = byHeight_.lower_bound(float(lo)); it != byHeight_.end() && it->first <= top;
           ++it)
        for (const Watcher& w : watchers)
          if (it->second.Near(w)) {
            out.push_back(it);
            break;
          }
    }
  }
  bool empty() const { return byHeight_.empty(); }
  size_t size() const { return byHeight_.size(); }
  std::multimap<float, Sleeper>& all() { return byHeight_; }

 private:
  std::multimap<float, Sleeper> byHeight_;
  std::multiset<float> reaches_;  // the widest says how far from a watcher to look
  std::vector<std::pair<double, double>> windows_;
};

}  // namespace sw
