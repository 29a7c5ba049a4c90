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

// Flash family, default 1.70158 flashes, at the end: the second step (a fall) is cut at
// u = 0.70158, so the linear value is r = 1 - 0.70158.
constexpr double kFlashEndR = 2 - kO;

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
      // The documented end values for the default count.
      {ease::kFlash, 1, kFlashEndR},
      {ease::kInFlash, 1, kFlashEndR * kFlashEndR},
      {ease::kOutFlash, 1, 1 - (1 - kFlashEndR) * (1 - kFlashEndR)},
      {ease::kInOutFlash, 1, 2 * kFlashEndR * kFlashEndR},
      {ease::kFlash, 1, 0.29842},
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
  const double flashEnd[] = {kFlashEndR, kFlashEndR * kFlashEndR,
                             1 - (1 - kFlashEndR) * (1 - kFlashEndR), 2 * kFlashEndR * kFlashEndR};
  for (float d : {1.0f, 0.016f, 3600.0f}) {
    for (int code = -3; code <= 40; ++code) {
      SCOPED_TRACE(testing::Message() << "code " << code << " duration " << d);
      EXPECT_EQ(Evaluate(code, 0, d), 0.0f);
      if (code >= ease::kFlash && code <= ease::kInOutFlash)
        EXPECT_NEAR(Evaluate(code, d, d), flashEnd[code - ease::kFlash], 1e-5);
      else
        EXPECT_EQ(Evaluate(code, d, d), 1.0f);
      // Out-of-range times hold the ends; a zero duration is already finished.
      EXPECT_EQ(Evaluate(code, -0.5f * d, d), Evaluate(code, 0, d));
      EXPECT_EQ(Evaluate(code, 2 * d, d), Evaluate(code, d, d));
      EXPECT_EQ(Evaluate(code, 0.3f, 0), 1.0f);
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
