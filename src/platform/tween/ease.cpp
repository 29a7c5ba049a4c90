#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/base/fmath.h"

namespace sw {
namespace {

// Worked in double on the normalised time x = t / d so long tweens keep their precision; the
// curves are Robert Penner's, written for b = 0, c = 1, d = 1 except where the duration matters.
constexpr double kPiD = 3.14159265358979323846;
constexpr double kHalfPi = kPiD / 2;
constexpr double kTwoPi = kPiD * 2;

double OutBounce(double x) {
  constexpr double k = 7.5625;
  if (x < 1 / 2.75) return k * x * x;
  if (x < 2 / 2.75) {
    x -= 1.5 / 2.75;
    return k * x * x + 0.75;
  }
  if (x < 2.5 / 2.75) {
    x -= 2.25 / 2.75;
    return k * x * x + 0.9375;
  }
  x -= 2.625 / 2.75;
  return k * x * x + 0.984375;
}
double InBounce(double x) { return 1 - OutBounce(1 - x); }

// Amplitude and phase shared by the three elastic curves; p is already in normalised time.
struct ElasticShape {
  double a, p, s;
};
ElasticShape Elastic(double amplitude, double period, double defaultPeriod) {
  ElasticShape e{amplitude, period != 0 ? period : defaultPeriod, 0};
  if (e.a < 1) {
    e.a = 1;
    e.s = e.p / 4;
  } else {
    e.s = e.p / kTwoPi * fm::Asin(1 / e.a);
  }
  return e;
}

double Quad(int variant, double x) {
  switch (variant) {
    case 0:
      return x * x;
    case 1:
      return -x * (x - 2);
    default:
      return x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
  }
}

// shapeVariant: -1 linear, 0 quad in, 1 quad out, 2 quad in-out.
// A flash count is a whole number of flashes (truncated, at least one): a fraction would stop the
// curve partway, so the default overshoot 1.70158 is one flash, ending on the target.
double Flash(double x, double flashes, double period, int shapeVariant) {
  flashes = std::isfinite(flashes) ? std::trunc(flashes) : 1;
  if (!(flashes >= 1)) flashes = 1;
  double step = std::max(1.0, std::ceil(x * flashes));
  // Fraction through the current step; rounding can push it a hair outside [0, 1].
  double u = std::clamp(x * flashes - (step - 1), 0.0, 1.0);
  bool rising = std::fmod(step, 2.0) != 0;
  double v = rising ? u : 1 - u;
  if (shapeVariant >= 0) v = Quad(shapeVariant, v);
  v = std::clamp(v, 0.0, 1.0);
  if (period > 0) v *= std::pow(std::max(0.0, (flashes - step + 1) / flashes), period);
  return v;
}

double Curve(int code, double x, double d, double o, double period) {
  switch (code) {
    case ease::kLinear:
      return x;
    case ease::kInSine:
      return 1 - fm::Cos(x * kHalfPi);
    case ease::kOutSine:
      return fm::Sin(x * kHalfPi);
    case ease::kInOutSine:
      return -0.5 * (fm::Cos(kPiD * x) - 1);
    case ease::kInQuad:
      return x * x;
    case ease::kInOutQuad:
      return Quad(2, x);
    case ease::kInCubic:
      return x * x * x;
    case ease::kOutCubic: {
      double y = x - 1;
      return y * y * y + 1;
    }
    case ease::kInOutCubic: {
      double y = x * 2;
      if (y < 1) return 0.5 * y * y * y;
      y -= 2;
      return 0.5 * (y * y * y + 2);
    }
    case ease::kInQuart:
      return x * x * x * x;
    case ease::kOutQuart: {
      double y = x - 1;
      return -(y * y * y * y - 1);
    }
    case ease::kInOutQuart: {
      double y = x * 2;
      if (y < 1) return 0.5 * y * y * y * y;
      y -= 2;
      return -0.5 * (y * y * y * y - 2);
    }
    case ease::kInQuint:
      return x * x * x * x * x;
    case ease::kOutQuint: {
      double y = x - 1;
      return y * y * y * y * y + 1;
    }
    case ease::kInOutQuint: {
      double y = x * 2;
      if (y < 1) return 0.5 * y * y * y * y * y;
      y -= 2;
      return 0.5 * (y * y * y * y * y + 2);
    }
    case ease::kInExpo:
      return std::pow(2.0, 10 * (x - 1));
    case ease::kOutExpo:
      return 1 - std::pow(2.0, -10 * x);
    case ease::kInOutExpo: {
      double y = x * 2;
      if (y < 1) return 0.5 * std::pow(2.0, 10 * (y - 1));
      return 0.5 * (2 - std::pow(2.0, -10 * (y - 1)));
    }
    case ease::kInCirc:
      return -(std::sqrt(std::max(0.0, 1 - x * x)) - 1);
    case ease::kOutCirc: {
      double y = x - 1;
      return std::sqrt(std::max(0.0, 1 - y * y));
    }
    case ease::kInOutCirc: {
      double y = x * 2;
      if (y < 1) return -0.5 * (std::sqrt(std::max(0.0, 1 - y * y)) - 1);
      y -= 2;
      return 0.5 * (std::sqrt(std::max(0.0, 1 - y * y)) + 1);
    }
    // The elastic period is in seconds, so it is normalised by the duration here; the InOut
    // curve keeps Penner's use of the full duration inside the sine.
    case ease::kInElastic: {
      ElasticShape e = Elastic(o, period / d, 0.3);
      double y = x - 1;
      return -(e.a * std::pow(2.0, 10 * y) * fm::Sin((y - e.s) * kTwoPi / e.p));
    }
    case ease::kOutElastic: {
      ElasticShape e = Elastic(o, period / d, 0.3);
      return e.a * std::pow(2.0, -10 * x) * fm::Sin((x - e.s) * kTwoPi / e.p) + 1;
    }
    case ease::kInOutElastic: {
      ElasticShape e = Elastic(o, period / d, 0.3 * 1.5);
      double y = x * 2 - 1;
      if (y < 0) return -0.5 * (e.a * std::pow(2.0, 10 * y) * fm::Sin((y - e.s) * kTwoPi / e.p));
      return e.a * std::pow(2.0, -10 * y) * fm::Sin((y - e.s) * kTwoPi / e.p) * 0.5 + 1;
    }
    case ease::kInBack:
      return x * x * ((o + 1) * x - o);
    case ease::kOutBack: {
      double y = x - 1;
      return y * y * ((o + 1) * y + o) + 1;
    }
    case ease::kInOutBack: {
      double s = o * 1.525;
      double y = x * 2;
      if (y < 1) return 0.5 * (y * y * ((s + 1) * y - s));
      y -= 2;
      return 0.5 * (y * y * ((s + 1) * y + s) + 2);
    }
    case ease::kInBounce:
      return InBounce(x);
    case ease::kOutBounce:
      return OutBounce(x);
    case ease::kInOutBounce:
      if (x < 0.5) return InBounce(x * 2) * 0.5;
      return OutBounce(x * 2 - 1) * 0.5 + 0.5;
    case ease::kFlash:
      return Flash(x, o, period, -1);
    case ease::kInFlash:
      return Flash(x, o, period, 0);
    case ease::kOutFlash:
      return Flash(x, o, period, 1);
    case ease::kInOutFlash:
      return Flash(x, o, period, 2);
    default:
      return Quad(1, x);  // OutQuad: unset and unknown codes
  }
}

bool IsFlash(int code) { return code >= ease::kFlash && code <= ease::kInOutFlash; }

}  // namespace

float Evaluate(int easeCode, float time, float duration, float overshootOrAmplitude, float period) {
  if (!(duration > 0)) return 1;  // also catches NaN
  double d = duration;
  double t = time;
  if (!(t > 0)) t = 0;
  if (t > d) t = d;
  double o = std::isfinite(overshootOrAmplitude) ? overshootOrAmplitude : ease::kDefaultOvershoot;
  double p = std::isfinite(period) ? period : 0;
  bool flash = IsFlash(easeCode);
  // Penner's curves land on 0 and 1 only in exact arithmetic (Expo and Elastic not even then), and
  // a tween must finish precisely on its end value.
  if (!flash) {
    if (t == 0) return 0;
    if (t == d) return 1;
  }
  double v = Curve(easeCode, t / d, d, o, p);
  if (std::isnan(v)) return t < d * 0.5 ? 0.0f : 1.0f;
  // A huge overshoot can leave the float range; saturate instead of overflowing the cast.
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(v, -kMax, kMax));
}

}  // namespace sw
