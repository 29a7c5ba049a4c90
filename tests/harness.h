// A fresh program for each test, and frames at the headless step.
#pragma once

#include <string>

#include "platform/base/statics.h"
#include "platform/device/host.h"
#include "platform/device/input_state.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"
#include "platform/scene/schema.h"

namespace seaward::test {

inline std::string SourceDir() { return SEAWARD_SOURCE_DIR; }

// Everything back to program start; scenes from `scenesDir` (the game's own by default).
inline void Fresh(const std::string& scenesDir = SourceDir() + "/scenes", uint64_t seed = 1) {
  sw::ResetProgram(seed);
  sw::Resources::SetRoot(SourceDir() + "/assets");
  sw::SceneLibrary::SetDir(scenesDir);
  sw::SceneLibrary::ClearOverrides();
  sw::World::Get().sceneBuilder = [](const std::string& n, std::vector<sw::Object*>& roots,
                                     std::string* e) {
    return sw::SceneLibrary::Build(n, roots, e);
  };
}

// The next GAMEPLAY run starts on a saved tower of `segments` with nothing to end a dive early
// (no birds, no divers, invincible) and a host that only records. False when the scene data
// does not take the overrides.
inline bool QuietTower(int segments) {
  sw::Host::SetFactory(
      [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
  std::string err;
  for (const char* f : {"enemies", "divers"})
    if (!sw::SceneLibrary::AddOverride("Manager", f, sw::Json::array(), &err)) return false;
  return sw::SceneLibrary::AddOverride("Manager", "ForceStartingJumpTo", segments, &err) &&
         sw::SceneLibrary::AddOverride("Manager", "invincibleMode", true, &err);
}

inline std::string Fixtures() { return SourceDir() + "/tests/fixtures/scenes"; }

inline void Step(int frames = 1, const sw::InputFrame& in = {}) {
  for (int i = 0; i < frames; ++i) sw::World::Get().Frame(1.0 / 60.0, in);
}

// A key pressed for one frame and released the next.
inline void PressKey(const char* name) {
  sw::InputFrame down;
  down.keys.push_back({name, true});
  Step(1, down);
  sw::InputFrame up;
  up.keys.push_back({name, false});
  Step(1, up);
}

// A frame with the pointer pressed, held or released at (x, y) screen pixels.
inline void Press(float x = 540, float y = 960) {
  sw::InputFrame f;
  f.pointerPressed = f.pointerHeld = true;
  f.pointerPos = {x, y};
  Step(1, f);
}
inline void Hold(float x = 540, float y = 960, int frames = 1) {
  sw::InputFrame f;
  f.pointerHeld = true;
  f.pointerPos = {x, y};
  Step(frames, f);
}
inline void Release(float x = 540, float y = 960) {
  sw::InputFrame f;
  f.pointerReleased = true;
  f.pointerPos = {x, y};
  Step(1, f);
}

}  // namespace seaward::test
