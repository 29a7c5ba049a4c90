// Sits on the long-lived services object: watches the saves and the run for achievements met,
// counts the runs and the time played, and keeps the achievements' toast at hand.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "platform/base/statics.h"
#include "platform/base/tracker.h"
#include "platform/objects/component.h"
#include "platform/scene/schema.h"

namespace game {

// The run under way, for its goals (reset as a dive session begins).
struct RunGoals {
  int splashes = 0, heartsLost = 0;
  int birdsPassed = 0;                     // this dive, in slow motion
  std::unordered_set<uint64_t> seenBelow;  // birds seen below the diver in slow motion
  bool operator==(const RunGoals&) const = default;
};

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
