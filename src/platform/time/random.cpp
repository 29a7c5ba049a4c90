/*
 * Expands a 64-bit seed into four state words and steps them once for each 32-bit draw; Value,
 * Float and Int build on that draw, so a seed fixes the sequence.
 */
#include "platform/time/random.h"

namespace sw {
namespace {
RandomStream s;  // the program's one source
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

RandomStream& Random::program() { return s; }

void RandomStream::Seed(uint64_t seed) {
  uint64_t x = seed;
  for (int i = 0; i < 4; i += 2) {
    uint64_t v = SplitMix(x);
    s_[i] = uint32_t(v);
    s_[i + 1] = uint32_t(v >> 32);
  }
}

uint32_t RandomStream::NextU32() {
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float RandomStream::Value() {
  // 24 bits over 2^24 - 1 steps so that both 0 and 1 can come out.
  return float(NextU32() >> 8) / float((1u << 24) - 1);
}

float RandomStream::Float(float a, float b) { return a + (b - a) * Value(); }

int RandomStream::Int(int a, int b) {
  // An empty range returns before drawing, so the stream stays where it was.
  if (b <= a) return a;
  // Subtracted in 64 bits because b - a can overflow int: -2000000000 to 2000000000 spans
  // 4000000000, which fits uint32_t.
  uint32_t span = uint32_t(int64_t(b) - int64_t(a));
  return int(int64_t(a) + int64_t(NextU32() % span));
}

}  // namespace sw
