// The one owner of the game-time scale. The scale is made from its reasons, and nothing else
// writes it: the run's own pace (normal, the slow motion of a pickup, the continue offer's stop,
// the end of a run) and the stops laid over it (the pause panel, a window without focus, a
// hidden page, the cover over a phone held sideways, the exit dialog, the countdown of a resume).
//
// Any stop holding makes the scale 0; each holds until its own reason ends, whatever the others
// do. When the last one ends, the run goes on at the pace it had, which the stops never touch: a
// slow motion with 2.2 s left still has 2.2 s left.
//
// The reasons belong to a run (the gameplay scene, from its manager's creation to its end): out
// of a run the scale is 1 and the stops that are still held (the window's focus) wait for the
// next run.
#pragma once

#include <cstdint>

#include "platform/base/statics.h"

namespace game {

enum class Pace : uint8_t {
  Normal,         // scale 1, or the slow motion's while one runs
  ContinueOffer,  // stopped on the continue offer until it is answered
  RunEnd,         // the run is over: what is left of it stays where it is
};

enum class Stop : uint8_t {
  PausePanel,
  FocusLost,
  PageHidden,
  Cover,  // the page's cover over a phone held sideways
  ExitDialog,
  Countdown,  // the 3-2-1 after a resume
};
constexpr int kStops = 6;

class GameTime {
 public:
  // A gameplay scene begins (its manager is made) or ends: the run's pace and its own stops
  // start afresh; the window's and the page's stay as they are.
  // BeginRun gives the run's number; an EndRun of an earlier run (its manager going after the
  // next one was made) changes nothing.
  static int BeginRun();
  static void EndRun(int run);
  static bool InRun() { return inRun; }

  static void SetPace(Pace p);
  static Pace pace() { return pace_; }
  // A pickup's slow motion begins (or is extended) at `scale`, or has run out.
  static void SlowMotion(float scale);
  static void SlowMotionEnded();
  static bool InSlowMotion() { return slow; }

  static void Hold(Stop s, bool held);
  static bool Holds(Stop s) { return (stops & Bit(s)) != 0; }
  static bool Stopped();  // a stop holds in a run
  // The window, the page or its cover keeps the game out of sight.
  static bool Away() {
    return Holds(Stop::FocusLost) || Holds(Stop::PageHidden) || Holds(Stop::Cover);
  }

  static float PaceScale();  // the scale of the run's own pace
  static float Scale();      // what the scale is made of now: 0 while stopped, else the pace

 private:
  static uint8_t Bit(Stop s) { return uint8_t(1u << unsigned(s)); }
  static void Apply();
  SW_STATIC(bool, inRun, false);
  SW_STATIC(int, runs, 0);
  SW_STATIC(Pace, pace_, Pace::Normal);
  SW_STATIC(bool, slow, false);
  SW_STATIC(float, slowScale, 1);
  SW_STATIC(uint8_t, stops, 0);
};

}  // namespace game
