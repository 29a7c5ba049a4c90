// The game's statics live for the whole program. Each module registers how to put its statics
// back to their start values, so a test can start from a fresh program in the same process.
#pragma once

#include <cstdint>
#include <functional>

namespace sw {

class Statics {
 public:
  static bool OnReset(std::function<void()> fn);
  static void ResetAll();
};

// Everything back to a fresh program: the world, clocks, input, the in-memory settings store,
// the host queue, the random seed, and every registered static.
void ResetProgram(uint64_t seed = 1);

}  // namespace sw

// At namespace scope in a game source: SW_STATICS_RESET({ Manager::current = nullptr; … });
#define SW_STATICS_RESET_CAT2(a, b) a##b
#define SW_STATICS_RESET_CAT(a, b) SW_STATICS_RESET_CAT2(a, b)
#define SW_STATICS_RESET(body)                                                   \
  [[maybe_unused]] static const bool SW_STATICS_RESET_CAT(sw_reset_, __LINE__) = \
      ::sw::Statics::OnReset([] body)
