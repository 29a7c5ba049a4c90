// The draws that build the tower: birds (their place, kind, speed, heading, crossing, twins),
// their pickups, the bombs and diving birds of each dive, and the sky placed with each segment.
// An ordinary run takes them from the program's one source, as it always has. The daily dive
// takes them from a stream of its own seeded by the day alone, so that nothing the player does
// (a hit, a continue, a shaken camera) moves a draw of the tower: every player meets the same one.
#pragma once

#include <cstdint>

#include "platform/base/statics.h"
#include "platform/time/random.h"

namespace game {

class TowerRandom {
 public:
  // The tower's own stream from `seed` (the daily dive).
  static void Own(uint64_t seed) {
    own_ = true;
    stream_.Seed(seed);
  }
  // Back to the program's source (every other run).
  static void Share() { own_ = false; }
  static bool own() { return own_; }

  static float Value() { return Source().Value(); }
  static float Float(float a, float b) { return Source().Float(a, b); }
  static int Int(int a, int b) { return Source().Int(a, b); }

 private:
  static sw::RandomStream& Source() { return own_ ? stream_ : sw::Random::program(); }
  SW_STATIC(bool, own_, false);
  SW_STATIC(sw::RandomStream, stream_);
};

}  // namespace game
