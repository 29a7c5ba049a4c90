// The program as a whole, above every part of the engine: its reset to a fresh start. The world's
// frame (program/frame.cpp) lives in this room too, above the parts each of its steps calls.
#pragma once

#include <cstdint>

namespace sw {

// Everything back to a fresh program: the world and its clocks, the in-memory settings store,
// the random seed, and every SW_STATIC value.
void ResetProgram(uint64_t seed = 1);

}  // namespace sw
