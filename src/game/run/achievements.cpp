#include "run/achievements.h"

#include "platform/base/log.h"
#include "platform/save/prefs.h"
#include "platform/time/trace.h"
#include "run/counters.h"
#include "run/save_keys.h"

namespace game {

namespace {

int Count(const char* key) { return save::ReadCount(key); }

}  // namespace

bool Achievements::Earned(const std::string& id) {
  return sw::Prefs::GetInt(save::BadgeKey(id)) != 0;
}

void Achievements::Earn(const std::string& id) {
  if (Earned(id)) return;
  // Saved before anything says so: once the toast can show, a kill no longer loses it.
  sw::Prefs::SetInt(save::BadgeKey(id), 1);
  sw::Debug::Log("achievement: " + id);
  sw::Trace::Emit("achievement", {{"id", id}});
}

// The longest row the saves hold: the last one, even once a missed day has broken it.
int Achievements::DayStreak() { return Count(save::kDailyStreak); }

void Achievements::CheckSaves(bool allDivers) {
  const int dives = Count(save::kAchievement);
  for (const char* id : {"FirstSplash", "Dives10", "Dives100", "Dives1000"})
    for (const Goal& g : kGoals)
      if (std::string(g.id) == id && dives >= g.target) Earn(id);
  if (Count(save::kGatherDiamonds) >= 1000) Earn("Diamonds1000");
  if (DayStreak() >= 7) Earn("Streak7");
  if (allDivers) Earn("AllDivers");
}

}  // namespace game
