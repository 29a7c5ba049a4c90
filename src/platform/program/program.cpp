#include "platform/program/program.h"

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/time/random.h"

namespace sw {

void ResetProgram(uint64_t seed) {
  World::Get().Reset();
  Prefs::ResetToMemory();
  Random::Seed(seed);
  Statics::ResetAll();
  // The sound output hears the listener's start volume too.
  AudioListener::SetVolume(AudioListener::volume());
}

}  // namespace sw
