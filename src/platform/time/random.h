// The one seeded random source of the program (xoshiro128**), so that a seed and an input
// script always give the same run.
#pragma once

#include <cstdint>

namespace sw {

class Random {
 public:
  static void Seed(uint64_t seed);
  static float Value();                  // [0, 1], both ends included
  static float Float(float a, float b);  // [a, b] both included; a > b draws between the two
  static int Int(int a, int b);          // [a, b), b excluded; a >= b gives a
  static uint32_t NextU32();
};

}  // namespace sw
