// The game's trigonometry gives the same bits on the desktop and in the browser. The C libraries
// of the two builds round some sines, cosines and arc tangents of the angles the game turns
// through otherwise, each at other angles: the cases below are such angles, half of them where
// the desktop's library is off by one unit in the last place and half where the browser's is.
// This file runs in the desktop's tests and, built for the browser, under node (make web-test),
// so a game that took these from the C library would fail on one build or the other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/base/fmath.h"

namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

enum Fn { kSin, kCos, kAtan2 };
struct Case {
  Fn fn;
  float y, x;     // atan2(y, x); sin and cos of x
  uint32_t bits;  // the correctly rounded result
};

// Found by comparing both builds' libraries with the correctly rounded values over the angles
// a bird's wave, the camera's shake and the steering turn through.
const Case kCases[] = {
    // The browser's library is off here.
    {kSin, 0, -0x1.418e8ap+3f, 0x3f158cf3},
    {kCos, 0, -0x1.0663bap+2f, 0xbf133069},
    {kCos, 0, 0x1.12cc3cp+3f, 0xbf2b6029},
    {kAtan2, -0x1.02e2c4p+1f, 0x1.46e40cp+2f, 0xbec10b1b},
    {kAtan2, -0x1.030bdp+1f, 0x1.80d0ccp+2f, 0xbea63bab},
    {kAtan2, -0x1.0569f8p+0f, -0x1.3088acp+1f, 0xc02f1d5d},
    // The desktop's is off here.
    {kSin, 0, -0x1.00068ep-2f, 0xbe7d5dd0},
    {kSin, 0, -0x1.0120fp-1f, 0xbef674ae},
    {kCos, 0, -0x1.00014ap+3f, 0xbe1526c5},
    {kCos, 0, -0x1.000318p+2f, 0xbf274bd2},
    {kAtan2, -0x1.008958p+0f, 0x1.36e5ap+1f, 0xbec85868},
    {kAtan2, -0x1.01b7f4p+2f, 0x1.289608p+3f, 0xbed1da52},
};

float Ours(const Case& c) {
  return c.fn == kSin   ? sw::fm::Sin(c.x)
         : c.fn == kCos ? sw::fm::Cos(c.x)
                        : sw::fm::Atan2(c.y, c.x);
}
float Library(const Case& c) {
  return c.fn == kSin ? std::sin(c.x) : c.fn == kCos ? std::cos(c.x) : std::atan2(c.y, c.x);
}

TEST(SameBitsOnEveryBuild, TheGamesTrigonometryGivesTheCorrectlyRoundedBitsOfEveryHardCase) {
  for (const Case& c : kCases)
    EXPECT_EQ(Bits(Ours(c)), c.bits) << "fn " << c.fn << " of " << c.y << ", " << c.x;
}

TEST(SameBitsOnEveryBuild, ThisBuildsCLibraryRoundsSomeOfThemOtherwise) {
  int other = 0;
  for (const Case& c : kCases) other += Bits(Library(c)) != c.bits;
  EXPECT_GT(other, 0) << "the table no longer shows why the game keeps its own trigonometry";
}

}  // namespace
