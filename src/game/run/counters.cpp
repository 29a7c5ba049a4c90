/*
 * Keeps saved counts within range on the way in and out: reading passes through Clamped, and both
 * ways of adding build on that read before they write.
 */
#include "run/counters.h"

#include <set>
#include <vector>

#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/save/prefs.h"
#include "platform/save/settings_store.h"

namespace game::save {

namespace {
SW_STATIC(std::set<std::string>, g_reported);
}  // namespace

int Clamped(const std::string& what, long long value, int max) {
  if (value >= 0 && value <= max) return int(value);
  const int clamped = value < 0 ? 0 : max;
  // The insert tells whether `what` is new, so a bad value is corrected on each call but logged
  // only at the first.
  if (g_reported.insert(what).second)
    sw::Debug::LogWarning("saves: \"" + what + "\" held " + std::to_string(value) + "; using " +
                          std::to_string(clamped));
  return clamped;
}

int ReadCount(const std::string& key, int max) {
  const auto entry = sw::Prefs::store().Find(key);
  // A missing entry, or one of another type, counts as 0 and is not logged.
  if (!entry || !entry->isInt) return 0;
  return Clamped(key, entry->intValue, max);
}

namespace {
int Added(const std::string& key, long long delta, int max) {
  // Both sides are within int: the sum cannot overflow a long long.
  const long long sum = (long long)ReadCount(key, max) + (delta < INT_MIN   ? INT_MIN
                                                          : delta > INT_MAX ? INT_MAX
                                                                            : delta);
  // With 19990 saved and a max of 20000, adding 25 gives 20000 and adding -30000 gives 0.
  return sum < 0 ? 0 : sum > max ? max : int(sum);
}
}  // namespace

void AddCount(const std::string& key, long long delta, int max) {
  sw::Prefs::SetInt(key, Added(key, delta, max));
}

void AddCounts(std::initializer_list<std::pair<std::string, long long>> deltas) {
  std::vector<std::pair<std::string, int>> values;
  // Each sum starts from the saves as they stand before the single write, so list a key only once.
  for (const auto& [key, delta] : deltas) values.emplace_back(key, Added(key, delta, INT_MAX));
  sw::Prefs::SetInts(values);
}

}  // namespace game::save
