// Achievements: a dozen goals drawn from what the game counts. Each is earned once, kept in the
// saves under "badge" + its id (1 earned, 2 once its toast has shown), and never taken back.
//
// Goals that the saves alone decide (dives, diamonds, divers, days in a row) are looked at
// whenever the saves change, and again at every start: a kill between a counter's write and the
// badge's costs nothing, the next start earns it. Goals of one run (a height, no heart lost, the
// slow-motion birds) are earned in the frame they are met, the badge written before the toast
// says so.
#pragma once

#include <array>
#include <string>
#include <unordered_set>

#include "platform/base/tracker.h"
#include "platform/objects/component.h"
#include "platform/objects/statics.h"
#include "platform/scene/schema.h"

namespace game {

struct Goal {
  const char* id;
  int target;  // the count, height or number of birds it asks for
};

// In the order the records screen shows them.
inline constexpr std::array<Goal, 12> kGoals{{
    {"FirstSplash", 1},
    {"Dives10", 10},
    {"Dives100", 100},
    {"Dives1000", 1000},
    {"Height100", 100},
    {"Height300", 300},
    {"Height500", 500},
    {"Untouched200", 200},
    {"Streak7", 7},
    {"AllDivers", 0},
    {"Diamonds1000", 1000},
    {"SlowMoBirds", 3},
}};

class Achievements {
 public:
  static bool Earned(const std::string& id);
  // Earns `id` if it is not yet: the badge is saved, the log and trace say so, a toast is owed.
  static void Earn(const std::string& id);
  // Earns every goal that the saves now meet.
  static void CheckSaves();
  // The days in a row with a daily dive up to the last one, as the saves keep it.
  static int DayStreak();
};

// The run under way, for its goals (reset as a dive session begins).
struct RunGoals {
  int splashes = 0, heartsLost = 0;
  int birdsPassed = 0;                     // this dive, in slow motion
  std::unordered_set<uint64_t> seenBelow;  // birds seen below the diver in slow motion
  bool operator==(const RunGoals&) const = default;
};

// Sits on the long-lived services object: watches the saves and the run for goals met, counts
// the runs and the time played, and shows the toasts owed.
class AchievementWatch : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  SW_STATIC(RunGoals, run);

 private:
  bool InUse() const;
  void RunStarted();
  void WatchRun();
  void ClockPlay();
  void SavePlayTime();
  unsigned long long seenRevision_ = 0;
  bool inRun_ = false;
  double unsaved_ = 0;  // seconds of play not yet in the saves
  int sinceBirdLook_ = 0;
  sw::Tracker::Id splashHandler_ = 0, dieHandler_ = 0, jumpHandler_ = 0;
  uint64_t manager_ = 0;  // the run manager of the run under way, by instance id
};

}  // namespace game
