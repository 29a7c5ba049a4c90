#include "fmath.h"

#include <cmath>

namespace sw::fm {

namespace {

// pi/2 in three parts whose first two hold 33 bits each, so that k * part is exact for every k
// below 2^20.
constexpr double kPio2_1 = 1.57079632673412561417e+00;
constexpr double kPio2_2 = 6.07710050630396597660e-11;
constexpr double kPio2_3 = 2.02226624871116645580e-21;
constexpr double kPio2_3t = 8.47842766036889956997e-32;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kTwoPi = 6.28318530717958647693;
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPio2 = 1.57079632679489655800e+00;

// x = k * pi/2 + r with |r| <= pi/4 (a little more for huge x); returns k mod 4.
int Reduce(double x, double& r) {
  if (!(std::fabs(x) < 1.0e6)) {
    // fmod is exact by definition, so this is the same everywhere too; far out the turns of
    // the game never go, it only has to stay finite and repeatable.
    x = std::fmod(x, kTwoPi);
  }
  const double k = std::nearbyint(x * kTwoOverPi);
  r = ((x - k * kPio2_1) - k * kPio2_2) - k * kPio2_3;
  r -= k * kPio2_3t;
  const long long q = (long long)k;
  return int(((q % 4) + 4) % 4);
}

// Taylor series on |r| <= pi/4: the terms left out are below 1e-19 of the result.
double SinPoly(double r) {
  const double z = r * r;
  double p = 2.8114572543455206e-15;  // 1/17!
  p = p * z - 7.647163731819816e-13;  // 1/15!
  p = p * z + 1.6059043836821613e-10;
  p = p * z - 2.505210838544172e-08;
  p = p * z + 2.7557319223985893e-06;
  p = p * z - 0.0001984126984126984;
  p = p * z + 0.008333333333333333;
  p = p * z - 0.16666666666666666;  // 1/3!
  return r + r * z * p;
}

double CosPoly(double r) {
  const double z = r * r;
  double p = 4.779477332387385e-14;    // 1/16!
  p = p * z - 1.1470745597729725e-11;  // 1/14!
  p = p * z + 2.08767569878681e-09;
  p = p * z - 2.755731922398589e-07;
  p = p * z + 2.48015873015873e-05;
  p = p * z - 0.001388888888888889;
  p = p * z + 0.041666666666666664;  // 1/4!
  return 1.0 - 0.5 * z + z * z * p;
}

// atan on |t| <= 1: two halvings of the angle (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) bring t
// below 0.2, where the series needs fifteen terms.
double AtanSmall(double t) {
  for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
  const double z = t * t;
  double p = 0;
  for (int n = 31; n >= 3; n -= 2) p = p * z + ((n / 2) % 2 ? -1.0 : 1.0) / double(n);
  return 4.0 * (t + t * z * p);
}

}  // namespace

double Sin(double x) {
  if (x == 0 || !std::isfinite(x)) return x == 0 ? x : x - x;
  double r;
  switch (Reduce(x, r)) {
    case 0:
      return SinPoly(r);
    case 1:
      return CosPoly(r);
    case 2:
      return -SinPoly(r);
    default:
      return -CosPoly(r);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return 1.0;
  double r;
  switch (Reduce(x, r)) {
    case 0:
      return CosPoly(r);
    case 1:
      return -SinPoly(r);
    case 2:
      return -CosPoly(r);
    default:
      return SinPoly(r);
  }
}

double Atan2(double y, double x) {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 0) return std::signbit(x) ? std::copysign(kPi, y) : y;
  if (x == 0) return std::copysign(kPio2, y);
  const double ax = std::fabs(x), ay = std::fabs(y);
  double a = ay <= ax ? AtanSmall(ay / ax) : kPio2 - AtanSmall(ax / ay);
  if (x < 0) a = kPi - a;
  return std::copysign(a, y);
}

double Asin(double x) {
  if (!(std::fabs(x) <= 1)) return (x - x) / (x - x);
  return Atan2(x, std::sqrt((1 - x) * (1 + x)));
}

}  // namespace sw::fm
