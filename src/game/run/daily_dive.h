// The daily dive: a run whose tower is built from the day alone, so that everyone who dives on
// the same day (by the clock of the whole world: it changes at 00:00 UTC) meets the same birds,
// whatever their phone, their time zone or the way they play. It starts from the first ladder
// whatever the saved progress, saves no checkpoint, and keeps the day's best beside the
// all-time one. A run keeps the day it started on to its end.
#pragma once

#include <string>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

// What one dive of the daily tower sends down on the character: drawn once for each segment of
// the tower, in the tower's order, so that every try at a height meets the same.
struct DailyDivePlan {
  float keyHeight = 0.5f;  // the share of the fall at which the diver comes
  int diver = -1;          // -1 none, 0 the bomb, 1 the diving bird
  float x = 0;             // where it comes from
  bool operator==(const DailyDivePlan&) const = default;
};

// On the home screen's daily button: `Play` (bound before the scene change) makes the next run
// the day's dive.
class DailyDive : public sw::Component {
 public:
  // Set by Play, taken by the next run manager when it is created.
  SW_STATIC(bool, pending, false);
  // The run being played is the day's dive.
  SW_STATIC(bool, active, false);
  // The day every daily dive of this session plays, when the command line named one.
  SW_STATIC(std::string, forcedDay);
  // The day of the run being played ("YYYY-MM-DD"): the day it started on.
  SW_STATIC(std::string, day);

  using DivePlan = DailyDivePlan;
  SW_STATIC(DivePlan, plan);

  // A daily dive begun on the menus starts from a fresh program where the program can make one
  // (the window, the page, a headless run): the scene change into it stops, and between this
  // frame and the next the program starts the dive itself as `--scene GAMEPLAY --daily DAY`
  // would, with the saves as they are. What the dive plays is then what its replay plays, from
  // its first step: no draw of chance, no game time, no object from before it.
  static void SetFreshStarts(bool on);  // the program's setup
  static bool FreshStarts();
  // The scene change to the dive: true when the program will start it afresh instead.
  static bool TakeFreshStart();
  SW_STATIC(bool, freshStartWanted, false);  // asked, not yet made

  template <class S>
  static void Describe(S& s) {
    s.op("Play", &DailyDive::Play);
  }
  void Play();

  // "YYYY-MM-DD" of the world's day now (UTC), or the day the command line named.
  static std::string Today();
  // Seconds until the next tower (the next 00:00 UTC).
  static long long SecondsToNextTower();
  // "next tower in 5 h 12 min" (in the language shown).
  static std::string NextTowerText();
  // "Daily · 3 Jan" for a day.
  static std::string Label(const std::string& day);
  // The seed of a day's tower: the same for a date everywhere.
  static unsigned long long SeedOf(const std::string& day);
  // A run manager is created: whether its run is the day's dive (and its tower seeded if so).
  static bool TakeRun();
  // The last heart of the day's dive is lost at `metres`: the day's best is kept under the
  // run's own day. True when it beat the best that day had.
  static bool RunEnded(int metres);
  // The best of a day so far, 0 before its first daily dive.
  static int BestOf(const std::string& day);
  static int BestToday() { return BestOf(Today()); }
  // Days in a row, up to today or yesterday, with a daily dive (0 when the row is broken).
  static int Streak();
  // How the last daily dive ended, for the game-over screen.
  SW_STATIC(int, lastHeight, 0);
  SW_STATIC(int, lastBestBefore, 0);
  SW_STATIC(bool, lastBeat, false);
  SW_STATIC(bool, lastWasDaily, false);
  // The path the diver of the last daily dive took, in the ghost's kept form (DailyGhost).
  SW_STATIC(std::string, lastPath);
};

// On a text label: the day's best and the streak ("TODAY 135M · 3 DAYS IN A ROW"), or the
// invitation before the day's first dive.
class DailyBest : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void OnEnable() override;
};

// On a text label on home: the time to the next tower, kept up to the minute.
class DailyCountdown : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void OnEnable() override;
  void Update() override;

 private:
  long long shownMinute_ = -1;
};

// On a label in the dive: "Daily · 3 Jan · best 135 m" in a daily dive; hidden otherwise.
class DailyLabel : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void Start() override;
};

// On a thin picture across the tower: today's best as a line at that height, in a daily dive
// that has one; hidden otherwise.
class DailyBestLine : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void Start() override;
};

// On a label of the game-over screen: the day, the height and whether it beat the day's best,
// after a daily dive; hidden after any other run.
class DailyResult : public sw::Component {
 public:
  sw::Ref<sw::Object> replaces;  // the label it stands in for after a daily dive
  template <class S>
  static void Describe(S& s) {
    s.field("replaces", &DailyResult::replaces);
  }
  void OnEnable() override;
};

}  // namespace game
