/*
 * Collects reset hooks and runs them in the order they were registered. ResetProgram restores the
 * engine's own parts first and calls the hooks last, so they run against an engine already reset.
 */
#include "platform/objects/statics.h"

#include <vector>

#include "platform/base/trace.h"
#include "platform/builtin/components.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/world.h"
#include "platform/render/ui.h"
#include "platform/save/prefs.h"
#include "platform/scene/localization.h"
#include "platform/time/time.h"

namespace sw {

namespace {
std::vector<std::function<void()>>& Hooks() {
  // Built on first use, because registrations come from static initialisers in other sources,
  // whose order is not fixed.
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
