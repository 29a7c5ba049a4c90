// The daily dive: a run whose tower is built from the local date, so that everyone who dives on
// the same day meets the same birds. It starts from the first ladder whatever the saved progress,
// saves no checkpoint, and keeps the day's best beside the all-time one.
#pragma once

#include <string>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/scene/schema.h"

namespace game {

// On the home screen's daily button: `Play` (bound before the scene change) makes the next run
// the day's dive.
class DailyDive : public sw::Component {
 public:
  // Set by Play, taken by the next run manager when it is created.
  SW_STATIC(bool, pending, false);
  // The run being played is the day's dive.
  SW_STATIC(bool, active, false);

  template <class S>
  static void Describe(S& s) {
    s.op("Play", &DailyDive::Play);
  }
  void Play();

  // "YYYY-MM-DD" of the device's local date and time.
  static std::string Today();
  // The seed of a day's tower: the same for a date everywhere.
  static unsigned long long SeedOf(const std::string& day);
  // A run manager is created: whether its run is the day's dive (and the tower seeded if so).
  static bool TakeRun();
  // The last heart of the day's dive is lost at `metres`: the day's best is kept.
  static void RunEnded(int metres);
  // The day's best so far, 0 before the first daily dive of the day.
  static int BestToday();
};

// On a text label: the day's best ("TODAY 135M"), or the invitation before the day's first dive.
class DailyBest : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void OnEnable() override;
};

}  // namespace game
