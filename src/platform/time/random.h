// The seeded random sources of the program (xoshiro128**), so that a seed and an input script
// always give the same run. `Random` is the program's one source; a `RandomStream` is another
// source of the same kind that a caller keeps apart from it (the daily dive's tower).
#pragma once

#include <cstdint>

namespace sw {

class RandomStream {
 public:
  void Seed(uint64_t seed);
  float Value();                  // [0, 1], both ends included
  float Float(float a, float b);  // [a, b] both included; a > b draws between the two
  int Int(int a, int b);          // [a, b), b excluded; a >= b gives a
  uint32_t NextU32();
  bool operator==(const RandomStream&) const = default;

 private:
  uint32_t s_[4] = {1, 2, 3, 4};
};

class Random {
 public:
  static void Seed(uint64_t seed) { program().Seed(seed); }
  static float Value() { return program().Value(); }
  static float Float(float a, float b) { return program().Float(a, b); }
  static int Int(int a, int b) { return program().Int(a, b); }
  static uint32_t NextU32() { return program().NextU32(); }
  static RandomStream& program();  // put back by the program's reset, through Seed
};

}  // namespace sw
