// Small value types shared by the engine and the game: vectors, colours, rectangles and the
// few numeric helpers whose exact edge behaviour the game relies on.
#pragma once

#include <algorithm>
#include <cmath>

namespace sw {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr Vec2 xy() const { return {x, y}; }
};

// Straight (non-premultiplied) RGBA, each channel in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const Rect&) const = default;
};

// The low bound is tested first, so lo > hi gives lo (the camera relies on this below the sea).
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Steps by at most maxDelta and lands exactly on the target, never past it.
inline Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta) {
  Vec3 d = target - cur;
  // A move along x alone (the birds' and the clouds') needs no square root: sqrt(x·x) is
  // exactly |x| while x·x neither underflows nor overflows, so the result is the same bit for bit.
  const float ax = std::fabs(d.x);
  float dist = d.y == 0 && d.z == 0 && ax > 1e-18f && ax < 1e18f ? ax : d.Length();
  if (dist <= maxDelta || dist == 0.0f) return target;
  return cur + d * (maxDelta / dist);
}
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;

}  // namespace sw
