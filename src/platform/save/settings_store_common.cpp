// What every settings store does the same way, whatever keeps the values (SQLite on the
// desktop, a file on IndexedDB in the browser): typed reads over Find, writes through Write.
#include <climits>
#include <ctime>

#include "platform/save/settings_store.h"

namespace sw {

int SettingsStore::GetInt(const std::string& key, int unsetValue) const {
  const std::optional<SettingsEntry> entry = Find(key);
  if (!entry || !entry->isInt) return unsetValue;
  // Only an outside edit can store a value beyond int; reading it as unset beats wrapping it.
  if (entry->intValue < INT_MIN || entry->intValue > INT_MAX) return unsetValue;
  return static_cast<int>(entry->intValue);
}

std::string SettingsStore::GetString(const std::string& key) const {
  const std::optional<SettingsEntry> entry = Find(key);
  if (!entry || entry->isInt) return {};
  return entry->textValue;
}

void SettingsStore::SetInt(const std::string& key, int value) { Write(key, true, value, {}); }

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  Write(key, false, 0, value);
}

std::string CorruptAsideBase(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return path + ".corrupt-" + stamp;
}

bool SettingsStore::Has(const std::string& key) const { return Find(key).has_value(); }

}  // namespace sw
