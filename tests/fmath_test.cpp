// The game's own sine, cosine and arc tangent: correctly rounded in single precision over the
// angles the game turns through, so that the desktop and the browser (whose C libraries round
// some of these differently) play the same run.
#include "platform/base/fmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

TEST(OwnMath, SingleSinesAndCosinesAreTheCorrectlyRoundedOnes) {
  std::mt19937 dice(3);
  struct Range {
    float lo, hi;
  } ranges[] = {{-7, 7}, {-720, 720}, {-0.001f, 0.001f}, {1e4f, 1e5f}};
  for (const Range& r : ranges) {
    std::uniform_real_distribution<float> pick(r.lo, r.hi);
    int wrongSin = 0, wrongCos = 0;
    for (int i = 0; i < 100000; ++i) {
      const float x = pick(dice);
      wrongSin += sw::fm::Sin(x) != float(sinl((long double)x));
      wrongCos += sw::fm::Cos(x) != float(cosl((long double)x));
    }
    EXPECT_EQ(wrongSin, 0) << "sines in [" << r.lo << ", " << r.hi << "]";
    EXPECT_EQ(wrongCos, 0) << "cosines in [" << r.lo << ", " << r.hi << "]";
  }
}

// The eases work in double; two units in the last place there are far below what a float keeps.
TEST(OwnMath, DoublesAreWithinTwoUnitsInTheLastPlace) {
  std::mt19937_64 dice(5);
  std::uniform_real_distribution<double> pick(-50, 50);
  auto ulp = [](long double v) {
    const double d = std::fabs(double(v));
    return (long double)(std::nextafter(d, 2 * d + 1) - d);
  };
  for (int i = 0; i < 100000; ++i) {
    const double x = pick(dice);
    const long double s = sinl((long double)x), c = cosl((long double)x);
    ASSERT_LE(std::fabs((long double)sw::fm::Sin(x) - s), 2 * ulp(s)) << x;
    ASSERT_LE(std::fabs((long double)sw::fm::Cos(x) - c), 2 * ulp(c)) << x;
  }
}

TEST(OwnMath, ArcTangentsKeepTheirQuadrantAndRoundCorrectly) {
  const float kPi = 3.14159265f;
  struct Case {
    float y, x, want;
  } cases[] = {
      {0, 1, 0},         {1, 1, kPi / 4},        {1, 0, kPi / 2},       {1, -1, 3 * kPi / 4},
      {0, -1, kPi},      {-1, -1, -3 * kPi / 4}, {-1, 0, -kPi / 2},     {-1, 1, -kPi / 4},
      {-0.0f, 1, -0.0f}, {-0.0f, -1, -kPi},      {1e-30f, 1e30f, 0.0f},  // 1e-60 is below the
                                                                         // smallest float
  };
  for (const Case& c : cases) {
    const float got = sw::fm::Atan2(c.y, c.x);
    EXPECT_EQ(got, float(atan2l(c.y, c.x))) << c.y << ", " << c.x;
    EXPECT_NEAR(got, c.want, 1e-6f) << c.y << ", " << c.x;
    EXPECT_EQ(std::signbit(got), std::signbit(c.want)) << c.y << ", " << c.x;
  }
  std::mt19937 dice(9);
  std::uniform_real_distribution<float> pick(-10, 10);
  int wrong = 0;
  for (int i = 0; i < 100000; ++i) {
    const float y = pick(dice), x = pick(dice);
    wrong += sw::fm::Atan2(y, x) != float(atan2l(y, x));
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_DOUBLE_EQ(sw::fm::Asin(0.5), 0.52359877559829887);
  EXPECT_EQ(sw::fm::Asin(1.0), 1.5707963267948966);
}

TEST(OwnMath, ZeroesAndTheUnplayableStayWhatTheyAre) {
  EXPECT_EQ(sw::fm::Sin(0.0f), 0.0f);
  EXPECT_TRUE(std::signbit(sw::fm::Sin(-0.0f)));
  EXPECT_EQ(sw::fm::Cos(0.0f), 1.0f);
  EXPECT_TRUE(std::isnan(sw::fm::Sin(INFINITY)));
  EXPECT_TRUE(std::isnan(sw::fm::Cos(NAN)));
  EXPECT_TRUE(std::isfinite(sw::fm::Sin(3e38f)));
}

}  // namespace
