#include "platform/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace sw {
namespace {

// Reference curves on normalised time x in [0, 1], written out from the textbook forms rather
// than shared with the engine, so a slip in either shows up as a mismatch.
constexpr double kPi = 3.14159265358979323846;
constexpr double kO = 1.70158;  // default overshoot / amplitude / flash count

double OutBounce(double x) {
  if (x < 1 / 2.75) return 7.5625 * x * x;
  if (x < 2 / 2.75) return 7.5625 * std::pow(x - 1.5 / 2.75, 2) + 0.75;
  if (x < 2.5 / 2.75) return 7.5625 * std::pow(x - 2.25 / 2.75, 2) + 0.9375;
  return 7.5625 * std::pow(x - 2.625 / 2.75, 2) + 0.984375;
}
double InBounce(double x) { return 1 - OutBounce(1 - x); }

// Amplitude a and period p (normalised); below amplitude 1 the phase is a quarter period.
double ElasticPhase(double a, double p) { return a < 1 ? p / 4 : p / (2 * kPi) * std::asin(1 / a); }
double OutElastic(double x, double a = kO, double p = 0.3) {
  double s = ElasticPhase(a, p);
  a = std::max(a, 1.0);
  return a * std::pow(2, -10 * x) * std::sin((x - s) * 2 * kPi / p) + 1;
}
double InElastic(double x, double a = kO, double p = 0.3) {
  double s = ElasticPhase(a, p);
  a = std::max(a, 1.0);
  return -a * std::pow(2, 10 * (x - 1)) * std::sin((x - 1 - s) * 2 * kPi / p);
}
double InOutElastic(double x, double a = kO, double p = 0.45) {
  double s = ElasticPhase(a, p);
  a = std::max(a, 1.0);
  double y = 2 * x - 1;
  if (y < 0) return -0.5 * a * std::pow(2, 10 * y) * std::sin((y - s) * 2 * kPi / p);
  return 0.5 * a * std::pow(2, -10 * y) * std::sin((y - s) * 2 * kPi / p) + 1;
}
double InBack(double x, double s = kO) { return x * x * ((s + 1) * x - s); }
double OutBack(double x, double s = kO) { return 1 - InBack(1 - x, s); }
double InOutBack(double x, double s = kO) {
  s *= 1.525;
  return x < 0.5 ? InBack(2 * x, s) / 2 : 0.5 + OutBack(2 * x - 1, s) / 2;
}
double InOutQuadRef(double x) { return x < 0.5 ? 2 * x * x : 1 - std::pow(-2 * x + 2, 2) / 2; }

struct EaseRow {
  int code;
  double x;  // time / duration
  double expected;
  float o = static_cast<float>(kO);
  float period = 0;
  float duration = 1;
};

const std::vector<EaseRow>& Rows() {
  static const std::vector<EaseRow> rows = {
      // Unset and unknown codes are OutQuad, the default.
      {ease::kUnset, 0.5, 0.75},
      {-1, 0.5, 0.75},
      {36, 0.5, 0.75},
      {1000, 0.3, 1 - 0.7 * 0.7},
      {ease::kLinear, 0.3, 0.3},
      {ease::kInSine, 0.5, 1 - std::cos(kPi / 4)},
      {ease::kOutSine, 0.25, std::sin(kPi / 8)},
      {ease::kInOutSine, 0.25, (1 - std::cos(kPi / 4)) / 2},
      {ease::kInOutSine, 0.5, 0.5},
      {ease::kInQuad, 0.5, 0.25},
      {ease::kOutQuad, 0.5, 0.75},
      {ease::kInOutQuad, 0.25, 0.125},
      {ease::kInOutQuad, 0.8, InOutQuadRef(0.8)},
      {ease::kInCubic, 0.5, 0.125},
      {ease::kOutCubic, 0.5, 1 - std::pow(0.5, 3)},
      {ease::kInOutCubic, 0.25, 0.0625},
      {ease::kInOutCubic, 0.75, 1 - std::pow(-2 * 0.75 + 2, 3) / 2},
      {ease::kInQuart, 0.5, 0.0625},
      {ease::kOutQuart, 0.3, 1 - std::pow(0.7, 4)},
      {ease::kInOutQuart, 0.25, 8 * std::pow(0.25, 4)},
      {ease::kInOutQuart, 0.75, 1 - std::pow(0.5, 4) / 2},
      {ease::kInQuint, 0.5, 0.03125},
      {ease::kOutQuint, 0.3, 1 - std::pow(0.7, 5)},
      {ease::kInOutQuint, 0.25, 16 * std::pow(0.25, 5)},
      {ease::kInOutQuint, 0.75, 1 - std::pow(0.5, 5) / 2},
      {ease::kInExpo, 0.5, std::pow(2, -5)},
      {ease::kOutExpo, 0.5, 1 - std::pow(2, -5)},
      {ease::kInOutExpo, 0.25, std::pow(2, -5) / 2},
      {ease::kInOutExpo, 0.75, (2 - std::pow(2, -5)) / 2},
      {ease::kInCirc, 0.5, 1 - std::sqrt(0.75)},
      {ease::kOutCirc, 0.5, std::sqrt(0.75)},
      {ease::kInOutCirc, 0.25, (1 - std::sqrt(0.75)) / 2},
      {ease::kInOutCirc, 0.75, (std::sqrt(0.75) + 1) / 2},
      {ease::kInElastic, 0.5, InElastic(0.5)},
      {ease::kInElastic, 0.9, InElastic(0.9)},
      {ease::kOutElastic, 0.1, OutElastic(0.1)},
      {ease::kOutElastic, 0.5, OutElastic(0.5)},
      {ease::kInOutElastic, 0.3, InOutElastic(0.3)},
      {ease::kInOutElastic, 0.6, InOutElastic(0.6)},
      // Amplitude below 1 is raised to 1 with a quarter-period phase; periods are in seconds.
      {ease::kOutElastic, 0.2, OutElastic(0.2, 0.5), 0.5f},
      {ease::kOutElastic, 0.2, OutElastic(0.2, kO, 0.25), static_cast<float>(kO), 0.5f, 2},
      {ease::kInOutElastic, 0.7, InOutElastic(0.7, 3, 0.2), 3, 0.2f},
      {ease::kInBack, 0.5, -0.0876975},
      {ease::kOutBack, 0.5, 1.0876975},
      {ease::kInOutBack, 0.25, InOutBack(0.25)},
      {ease::kInOutBack, 0.75, InOutBack(0.75)},
      {ease::kInBack, 0.5, InBack(0.5, 3), 3},
      {ease::kInBounce, 0.5, 0.234375},
      {ease::kOutBounce, 0.5, 0.765625},
      {ease::kOutBounce, 0.2, OutBounce(0.2)},
      {ease::kOutBounce, 0.85, OutBounce(0.85)},
      {ease::kOutBounce, 0.95, OutBounce(0.95)},
      {ease::kInOutBounce, 0.25, InBounce(0.5) / 2},
      {ease::kInOutBounce, 0.75, 0.5 + OutBounce(0.5) / 2},
      // Two flashes: up over the first half, back down over the second.
      {ease::kFlash, 0.25, 0.5, 2},
      {ease::kFlash, 0.6, 0.8, 2},
      {ease::kFlash, 1, 0, 2},
      {ease::kFlash, 1, 1, 3},
      {ease::kFlash, 0.5, 0.5, 3},
      {ease::kInFlash, 0.25, 0.25, 2},
      {ease::kInFlash, 0.6, 0.64, 2},
      {ease::kOutFlash, 0.25, 0.75, 2},
      {ease::kOutFlash, 0.6, 0.96, 2},
      {ease::kInOutFlash, 0.125, 0.125, 2},
      {ease::kInOutFlash, 0.6, 0.92, 2},
      {ease::kInOutFlash, 1, 1, 1},
      // Whole flashes only: the default 1.70158 is one flash, which ends on the target; a count
      // with a fraction flashes its whole part (an even count ends back where it started).
      {ease::kFlash, 1, 1},
      {ease::kFlash, 0.5, 0.5},
      {ease::kInFlash, 1, 1},
      {ease::kOutFlash, 1, 1},
      {ease::kInOutFlash, 1, 1},
      {ease::kFlash, 0.75, 0.5, 2.9f},
      {ease::kFlash, 1, 0, 2.9f},
      {ease::kFlash, 0.5, 0.5, 3.99f},
      {ease::kFlash, 1, 1, 3.99f},
      {ease::kFlash, 1, 1, 0.5f},
      // Damping: step k of n is scaled by ((n - k + 1) / n) ^ period.
      {ease::kFlash, 0.25, 0.5, 2, 1},
      {ease::kFlash, 0.6, 0.8 * 0.5, 2, 1},
      {ease::kFlash, 0.6, 0.8 * 0.25, 2, 2},
      {ease::kOutFlash, 0.9, (1 - 0.3 * 0.3) / 3, 3, 1},
  };
  return rows;
}

TEST(Ease, CurvesMatchReferenceFormulas) {
  for (const EaseRow& r : Rows()) {
    float t = static_cast<float>(r.x) * r.duration;
    EXPECT_NEAR(Evaluate(r.code, t, r.duration, r.o, r.period), r.expected, 2e-6)
        << "code " << r.code << " at " << r.x << " o " << r.o << " p " << r.period;
    // Without a period in seconds the curve only depends on the fraction of the duration.
    if (r.period == 0 && r.duration == 1) {
      EXPECT_NEAR(Evaluate(r.code, static_cast<float>(r.x) * 2.5f, 2.5f, r.o), r.expected, 2e-6)
          << "code " << r.code << " at " << r.x << " over 2.5 s";
    }
  }
}

TEST(Ease, EveryCodeStartsAtZeroAndEndsAtOne) {
  for (float d : {1.0f, 0.016f, 3600.0f}) {
    for (int code = -3; code <= 40; ++code) {
      SCOPED_TRACE(testing::Message() << "code " << code << " duration " << d);
      EXPECT_EQ(Evaluate(code, 0, d), 0.0f);
      EXPECT_EQ(Evaluate(code, d, d), 1.0f);
      // Out-of-range times hold the ends; a zero duration is already finished.
      EXPECT_EQ(Evaluate(code, -0.5f * d, d), Evaluate(code, 0, d));
      EXPECT_EQ(Evaluate(code, 2 * d, d), Evaluate(code, d, d));
      EXPECT_EQ(Evaluate(code, 0.3f, 0), 1.0f);
    }
  }
}

// Every code with its default parameters, sampled at a hundred points of the duration and at
// every branch threshold and split point (just before, on, just after), against its closed form:
// a wrong constant, exponent or split point anywhere in a curve shows here.
double Closed(int code, double x) {
  auto p = [](double v, int n) { return std::pow(v, n); };
  const double pi = kPi;
  if (code < ease::kFlash) {
    if (x <= 0) return 0;  // a tween starts and ends exactly on its values
    if (x >= 1) return 1;
  }
  switch (code) {
    case ease::kLinear:
      return x;
    case ease::kInSine:
      return 1 - std::cos(x * pi / 2);
    case ease::kOutSine:
      return std::sin(x * pi / 2);
    case ease::kInOutSine:
      return -(std::cos(pi * x) - 1) / 2;
    case ease::kInQuad:
      return x * x;
    case ease::kInOutQuad:
      return x < 0.5 ? 2 * x * x : 1 - p(-2 * x + 2, 2) / 2;
    case ease::kInCubic:
      return p(x, 3);
    case ease::kOutCubic:
      return 1 - p(1 - x, 3);
    case ease::kInOutCubic:
      return x < 0.5 ? 4 * p(x, 3) : 1 - p(-2 * x + 2, 3) / 2;
    case ease::kInQuart:
      return p(x, 4);
    case ease::kOutQuart:
      return 1 - p(1 - x, 4);
    case ease::kInOutQuart:
      return x < 0.5 ? 8 * p(x, 4) : 1 - p(-2 * x + 2, 4) / 2;
    case ease::kInQuint:
      return p(x, 5);
    case ease::kOutQuint:
      return 1 - p(1 - x, 5);
    case ease::kInOutQuint:
      return x < 0.5 ? 16 * p(x, 5) : 1 - p(-2 * x + 2, 5) / 2;
    case ease::kInExpo:
      return std::pow(2, 10 * x - 10);
    case ease::kOutExpo:
      return 1 - std::pow(2, -10 * x);
    case ease::kInOutExpo:
      return x < 0.5 ? std::pow(2, 20 * x - 10) / 2 : (2 - std::pow(2, -20 * x + 10)) / 2;
    case ease::kInCirc:
      return 1 - std::sqrt(1 - x * x);
    case ease::kOutCirc:
      return std::sqrt(1 - p(x - 1, 2));
    case ease::kInOutCirc:
      return x < 0.5 ? (1 - std::sqrt(1 - p(2 * x, 2))) / 2
                     : (std::sqrt(1 - p(-2 * x + 2, 2)) + 1) / 2;
    case ease::kInElastic:
      return InElastic(x);
    case ease::kOutElastic:
      return OutElastic(x);
    case ease::kInOutElastic:
      return InOutElastic(x);
    case ease::kInBack:
      return InBack(x);
    case ease::kOutBack:
      return OutBack(x);
    case ease::kInOutBack:
      return InOutBack(x);
    case ease::kInBounce:
      return InBounce(x);
    case ease::kOutBounce:
      return OutBounce(x);
    case ease::kInOutBounce:
      return x < 0.5 ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
    // One whole flash by default: a single rise, shaped as the name says.
    case ease::kFlash:
      return x;
    case ease::kInFlash:
      return x * x;
    case ease::kOutFlash:
      return 1 - p(1 - x, 2);
    case ease::kInOutFlash:
      return x < 0.5 ? 2 * x * x : 1 - p(-2 * x + 2, 2) / 2;
    default:
      return 1 - p(1 - x, 2);  // unset and unknown codes: OutQuad
  }
}

TEST(Ease, EveryCodeFollowsItsClosedFormDensely) {
  std::vector<double> xs;
  for (int i = 0; i <= 100; ++i) xs.push_back(i / 100.0);
  // Where the curves change branch: the in-out half, the bounces' landings (also mirrored for
  // InBounce and halved for InOutBounce), and the points a slightly wrong split would move.
  for (double k : {1 / 2.75, 2 / 2.75, 2.5 / 2.75}) {
    for (double at : {k, 1 - k, k / 2, 0.5 + k / 2, (1 - k) / 2, 0.5 + (1 - k) / 2})
      for (double d : {-1e-4, 0.0, 1e-4}) xs.push_back(at + d);
  }
  for (double d : {-1e-3, -1e-5, 1e-5, 1e-3}) xs.push_back(0.5 + d);
  for (double d : {1e-5, 1e-3}) xs.push_back(d), xs.push_back(1 - d);
  for (int code = ease::kUnset; code <= ease::kInOutFlash + 1; ++code) {
    for (float duration : {1.0f, 2.5f}) {
      for (double x : xs) {
        // The reference is taken at the time the engine is given, once rounded to float.
        const float t = static_cast<float>(x * duration);
        const double at = double(t) / duration;
        EXPECT_NEAR(Evaluate(code, t, duration), Closed(code, at), 1e-6)
            << "code " << code << " at " << at << " of " << duration << " s";
      }
    }
  }
}

TEST(Ease, NeverNaNOverADenseSweep) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float overshoots[] = {static_cast<float>(kO), 0, -1, 0.5f, 1, 2, 3.5f, 1e6f, nan, inf};
  const float periods[] = {0, 0.1f, 1, -1, nan};
  const float durations[] = {1, 1e-4f, 100, nan};
  for (int code = -1; code <= 36; ++code)
    for (float o : overshoots)
      for (float p : periods)
        for (float d : durations)
          for (int i = -2; i <= 202; ++i) {
            float t = i == -2 ? nan : d * static_cast<float>(i) / 200;
            float v = Evaluate(code, t, d, o, p);
            ASSERT_TRUE(std::isfinite(v))
                << "code " << code << " o " << o << " p " << p << " d " << d << " t " << t;
          }
}

}  // namespace
}  // namespace sw
