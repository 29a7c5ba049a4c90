/*
 * Puts process-wide state back to a fixed starting point for the given seed: the named subsystems
 * first, then the hooks collected by OnReset, in the order they were added.
 */
#include "statics.h"

#include <vector>

#include "components.h"
#include "host.h"
#include "input.h"
#include "localization.h"
#include "prefs.h"
#include "time.h"
#include "trace.h"
#include "ui.h"
#include "world.h"

namespace sw {

namespace {
std::vector<std::function<void()>>& Hooks() {
  // Built on first use, so OnReset works even from another file's static initialiser.
  static std::vector<std::function<void()>> h;
  return h;
}
}  // namespace

bool Statics::OnReset(std::function<void()> fn) {
  Hooks().push_back(std::move(fn));
  return true;
}

void Statics::ResetAll() {
  for (auto& fn : Hooks()) fn();
}

void ResetProgram(uint64_t seed) {
  World::Get().Reset();
  Input::Reset();
  UiInput::Reset();
  Host::Reset();
  Prefs::ResetToMemory();
  Random::Seed(seed);
  Localization::SetLanguage("zh-CHS");
  AudioListener::SetVolume(1);
  Statics::ResetAll();
}

}  // namespace sw
