// The game's one step, and how a display that shows frames at its own rate plays it.
//
// Every frame of the game is 1/60 s of real time (game time: that times the time scale), on the
// desktop, in the browser and headless alike, so a run is the same run whatever the screen.
// The window's loop measures the real time between the pictures it shows and plays as many
// whole steps as have come due: at 60 Hz one a picture, at 120 Hz one every other picture, at
// 144 Hz five in twelve, at 50 Hz six in five. A picture with no step of its own shows the last
// one again. A device too slow for 60 steps a second plays at most kMaxStepsPerPicture steps
// before its next picture and lets the rest of the time go: the game slows down rather than
// spending ever longer catching up.
#pragma once

#include <vector>

#include "platform/device/input_state.h"
#include "replay.h"

namespace seaward {

constexpr double kGameStep = 1.0 / 60.0;
// A picture late by up to four steps (1/15 s, the longest hitch the game hides) is made good;
// beyond that the time is let go.
constexpr int kMaxStepsPerPicture = 4;

class StepPacer {
 public:
  // A picture shown `elapsed` real seconds after the previous one: the steps it plays. The
  // first picture plays one.
  int Steps(double elapsed) {
    if (first_) {
      first_ = false;
      return 1;
    }
    if (!(elapsed > 0)) elapsed = 0;
    owed_ += elapsed;
    // A display clock wobbles around its rate: a step that is due within a little is taken now
    // and owed back, so a 60 Hz screen plays one step a picture, not none and then two.
    int n = int((owed_ + kSlack) / kGameStep);
    if (n > kMaxStepsPerPicture) {
      n = kMaxStepsPerPicture;
      owed_ = 0;  // the rest is let go: the game runs slow for this picture
      ++slowed_;
      return n;
    }
    owed_ -= n * kGameStep;
    return n;
  }
  long long slowed() const { return slowed_; }  // pictures that let time go

 private:
  static constexpr double kSlack = 0.25 * kGameStep;
  double owed_ = 0;
  bool first_ = true;
  long long slowed_ = 0;
};

// What the window brings between game steps: everything said since the last step reaches the
// next one (a press seen by a picture without a step is not lost), and the steps after it see
// the pointer as it was left.
class PendingInput {
 public:
  void Add(const FrameInput& seen) {
    sw::InputFrame& a = in_.input;
    const sw::InputFrame& b = seen.input;
    a.pointerPressed = a.pointerPressed || b.pointerPressed;
    a.pointerReleased = a.pointerReleased || b.pointerReleased;
    a.pointerHeld = b.pointerHeld;
    a.pointerPos = b.pointerPos;
    a.keys.insert(a.keys.end(), b.keys.begin(), b.keys.end());
    a.quitRequested = a.quitRequested || b.quitRequested;
    a.focusLost = a.focusLost || b.focusLost;
    // Focus lost and back before a step: the step hears the loss, the one after the return.
    if (seen.focus && !in_.focus)
      in_.focus = seen.focus;
    else if (seen.focus)
      later_ = seen.focus == in_.focus ? 0 : seen.focus;
    in_.moments.insert(in_.moments.end(), seen.moments.begin(), seen.moments.end());
    if (seen.screenW > 0) {
      in_.screenW = seen.screenW;
      in_.screenH = seen.screenH;
    }
  }
  // The next step's input; what was said is taken, the pointer stays.
  FrameInput Take() {
    FrameInput out = std::move(in_);
    in_ = FrameInput{};
    in_.input.pointerHeld = out.input.pointerHeld;
    in_.input.pointerPos = out.input.pointerPos;
    in_.focus = later_;
    later_ = 0;
    return out;
  }

 private:
  FrameInput in_;
  int later_ = 0;
};

}  // namespace seaward
