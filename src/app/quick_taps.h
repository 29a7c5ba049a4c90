// The window's input as the game's frames should see it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/device/input_state.h"

namespace seaward {

// A press and its release inside one frame (a touchpad's tap-to-click, a quick key tap) would
// reach the game together, and "hold to crouch, release to jump" would crouch and never jump:
// the release is held back to the next frame.
class QuickTaps {
 public:
  void Split(sw::InputFrame& f) {
    // What was held back comes first, and is split again: a key tapped twice in one frame takes
    // as many frames as it has releases.
    std::vector<sw::KeyEvent> all = std::move(later_);
    later_.clear();
    for (sw::KeyEvent& k : f.keys) all.push_back(std::move(k));
    f.keys.clear();
    std::vector<std::string> wentDown, heldBack;
    auto has = [](const std::vector<std::string>& v, const std::string& n) {
      return std::find(v.begin(), v.end(), n) != v.end();
    };
    for (sw::KeyEvent& k : all) {
      if (has(heldBack, k.name) || (!k.down && has(wentDown, k.name))) {
        if (!has(heldBack, k.name)) heldBack.push_back(k.name);
        later_.push_back(std::move(k));  // the key's later events keep their order
        continue;
      }
      if (k.down) wentDown.push_back(k.name);
      f.keys.push_back(std::move(k));
    }

    const bool carried = release_;
    release_ = f.pointerPressed && f.pointerReleased && !f.pointerHeld;
    if (release_) {
      f.pointerReleased = false;
      f.pointerHeld = true;
    }
    if (carried) f.pointerReleased = true;
  }

 private:
  std::vector<sw::KeyEvent> later_;
  bool release_ = false;
};

}  // namespace seaward
