// Host messages into a running dive: each line of the input is one inbound message (its first
// byte picks GetAndroidMsg or CustomReward, the rest is its text), delivered between frames
// with the character crouching and jumping. The scene is made afresh every few hundred inputs.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/options.h"
#include "app/setup.h"
#include "platform/device/host.h"
#include "platform/device/input_state.h"
#include "platform/objects/world.h"

namespace {
void FreshDive() {
  seaward::Options o;
  o.headless = true;
  o.storeInMemory = true;
  o.dataDir = ":memory:";
  std::string err;
  if (!seaward::SetUpEngine(o, SEAWARD_SOURCE_DIR "/build/fuzz/host_messages_fuzz", &err))
    __builtin_trap();
  sw::World::Get().LoadSceneNow("GAMEPLAY");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int runs = 0;
  if (runs++ % 300 == 0) FreshDive();
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  sw::InputFrame in;
  int frame = 0;
  for (std::string line; std::getline(lines, line) && frame < 64;) {
    if (line.empty()) continue;
    const char* op = (line[0] & 1) ? "CustomReward" : "GetAndroidMsg";
    sw::Host::Post("", op, line.substr(1));
    // Press on even frames, release on odd ones: crouch, jump, steer.
    in.pointerPressed = in.pointerHeld = (frame % 2 == 0);
    in.pointerReleased = !in.pointerHeld;
    in.pointerPos = {float((line[0] & 2) ? 200 : 900), 960};
    sw::World::Get().Frame(1.0 / 60.0, in);
    ++frame;
  }
  return 0;
}
