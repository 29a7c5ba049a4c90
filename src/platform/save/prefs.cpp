/*
 * Forwards static calls to one process-wide store, created in memory on first access if none is in
 * place. Stores installed here get a hook that traces successful writes, and a counter lets
 * callers notice possible changes.
 */
#include "platform/save/prefs.h"

#include "platform/save/settings_store.h"
#include "platform/time/trace.h"

namespace sw {

namespace {
std::unique_ptr<SettingsStore> g_store;
unsigned long long g_revision = 0;
void Hook(SettingsStore& s) {
  s.onWrite = [](const std::string& key, const std::string& json) {
    // The daily board's saves (the player's secret token among them) are no part of a run.
    if (key.rfind("board.", 0) == 0) return;
    // With exceptions off, unparsable text gives a discarded value instead of throwing out of the
    // setter.
    Trace::Emit("save",
                {{"key", key}, {"value", nlohmann::ordered_json::parse(json, nullptr, false)}});
  };
}
}  // namespace

SettingsStore& Prefs::store() {
  if (!g_store) ResetToMemory();
  return *g_store;
}

void Prefs::Use(std::unique_ptr<SettingsStore> s) {
  g_store = std::move(s);
  ++g_revision;  // every value may differ in another store
  // After a null, the next store() call creates an in-memory store.
  if (g_store) Hook(*g_store);
}

void Prefs::ResetToMemory() {
  std::string report;
  // Assigning destroys the previous store and closes its database, so Take moves it out first.
  g_store = SettingsStore::Open(":memory:", &report);
  ++g_revision;
  Hook(*g_store);
}

std::unique_ptr<SettingsStore> Prefs::Take() {
  std::unique_ptr<SettingsStore> taken = std::move(g_store);
  // The hook travels with the store; Use installs it again.
  if (taken) taken->onWrite = nullptr;
  ResetToMemory();
  return taken;
}

int Prefs::GetInt(const std::string& key, int unsetValue) {
  return store().GetInt(key, unsetValue);
}
void Prefs::SetInt(const std::string& key, int value) {
  store().SetInt(key, value);
  ++g_revision;
}
void Prefs::SetInts(const std::vector<std::pair<std::string, int>>& values) {
  store().SetInts(values);
  // One step per batch: three pairs add 1, as does an empty list or a failed write.
  ++g_revision;
}
std::string Prefs::GetString(const std::string& key) { return store().GetString(key); }
void Prefs::SetString(const std::string& key, const std::string& value) {
  store().SetString(key, value);
  ++g_revision;
}
bool Prefs::HasKey(const std::string& key) { return store().Has(key); }
unsigned long long Prefs::Revision() { return g_revision; }

}  // namespace sw
