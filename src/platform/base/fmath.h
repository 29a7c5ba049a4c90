// Sines, cosines and arc tangents that give the same bits on every build. The C libraries of
// the desktop and the browser round some results differently (about one single-precision sine
// in eighty), and the game's logic turns, shakes and eases things with them: a replay recorded
// in one build must play the same in the other. Only + - * / and sqrt are used here, which
// IEEE 754 fixes exactly, so the results depend on nothing but the argument (the build must not
// fuse multiplies and adds: -ffp-contract=off).
#pragma once

namespace sw::fm {

double Sin(double x);
double Cos(double x);
double Asin(double x);  // x in [-1, 1]
double Atan2(double y, double x);

// The single-precision ones are the double result rounded once: correctly rounded but for the
// rarest of ties.
inline float Sin(float x) { return float(Sin(double(x))); }
inline float Cos(float x) { return float(Cos(double(x))); }
inline float Atan2(float y, float x) { return float(Atan2(double(y), double(x))); }

}  // namespace sw::fm
