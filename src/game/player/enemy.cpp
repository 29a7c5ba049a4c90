#include "player/enemy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/statics.h"
#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "run/helper.h"
#include "run/manager.h"

namespace game {

SW_COMPONENT(Enemy);

namespace {

float HalfWidth() { return Helper::_screenLimit.x; }

// Both ends of the span well off the centre line, on one side: room for a twin on the other.
bool OnOneSide(const sw::Vec3& a, const sw::Vec3& b) {
  return (a.x < -0.7f && b.x < -0.7f) || (a.x > 0.7f && b.x > 0.7f);
}

constexpr int64_t kWorthARound = 64;

// The same place to the bit (a round repeats only from exactly where it began).
bool SameBits(const sw::Vec3& a, const sw::Vec3& b) {
  return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 &&
         std::memcmp(&a.y, &b.y, sizeof(float)) == 0 && std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
}

}  // namespace

void Enemy::Awake() {
  sprite_ = object().GetComponentInChildren<sw::SpriteRenderer>(true);
  // A bird keeps its height: its wings need not beat where nobody sees them.
  if (auto* wings = object().GetComponentInChildren<sw::SpriteAnimator>(true))
    wings->sleepsWhileFar = true;
}

void Enemy::Start() { StartRoutine(Fly()); }

void Enemy::ComputeTurningPoints() {
  const sw::Vec3 here = object().position();
  const float L = HalfWidth();
  const float d = float(dir);
  pointA = here;
  pointB = here;
  switch (cross) {
    case CrossingType::Full:
      pointA.x = -L * d;
      pointB.x = L * d;
      break;
    case CrossingType::Side:
      // Half a world unit past the centre line, whatever the width of the screen.
      pointA.x = 0.5f * d;
      pointB.x = L * d;
      break;
    case CrossingType::Mid:
      pointA.x = -0.5f * L * d;
      pointB.x = 0.5f * L * d;
      break;
    case CrossingType::Edge:
      pointA.x = -L * d;
      pointB.x = pointA.x + 0.5f * L * d;
      break;
    case CrossingType::Random:
    default: {
      // A twin keeps to a shorter reach, so the pair does not cross over each other.
      const float r = sw::Random::Float(0.5f * L, isMirror ? L : 1.4f * L);
      pointB.x = sw::Clamp(pointA.x + d * r, -L, L);
      break;
    }
  }
}

sw::Routine Enemy::Fly() {
  ComputeTurningPoints();
  const bool random = cross != CrossingType::Full && cross != CrossingType::Side &&
                      cross != CrossingType::Mid && cross != CrossingType::Edge;
  if (random) {
    // The bird sits on its first turning point (already its own place).
    bool twin = false;
    if (!isMirror && OnOneSide(pointA, pointB) && sw::Random::Value() < 0.7f) {
      PlaceAmirroredEnemy();
      twin = true;
    }
    if (!twin) HandleItemPlacement();
  } else if (cross != CrossingType::Full) {
    HandleItemPlacement();
  }
  SetSpeed();
  // To pointB first, then back and forth for ever: a move at once, then one at the end of every
  // frame. Far from the camera and the character the bird sleeps instead, and on waking flies
  // the frames it missed in one go, to the same place, heading and picture.
  legToB_ = true;
  firstLeg_ = true;
  BeginLeg();
  if (!Tick(speed * speedFactor * sw::Time::deltaTime())) co_return;
  for (;;) {
    co_await sw::EndOfFrame();
    float y, reach;
    if (Far(y, reach)) {
      const sw::MissedSteps missed =
          co_await sw::SleepWhileFar(y, reach, sw::Watch::CameraAndBodies);
      if (!CatchUp(missed)) co_return;
      if (!sw::Time::inEndOfFrame()) continue;  // woken before its turn in this frame
    }
    if (!Tick(speed * speedFactor * sw::Time::deltaTime())) co_return;
  }
}

void Enemy::BeginLeg() {
  dir = -dir;
  // The art faces left; the picture is mirrored exactly on the legs that begin with dir -1.
  if (sprite_) sprite_->flipX = dir == -1;
  legTarget_ = legToB_ ? pointB : pointA;
}

bool Enemy::Tick(float step) {
  sw::Object& o = object();
  // The place is read once a frame; the leg runs along x alone, which MoveTowards takes without
  // a square root. A leg that is over gives way to the next in the same frame.
  sw::Vec3 p = o.position();
  while (p.x == legTarget_.x) {
    // Turning points that coincide (a screen of no width: a bird placed without the scene's
    // helper) leave no leg to fly; the bird hovers where it is.
    if (firstLeg_ && pointA.x == pointB.x) return false;
    firstLeg_ = false;
    legToB_ = !legToB_;
    BeginLeg();
    p = o.position();
  }
  o.SetPosition(sw::MoveTowards(p, legTarget_, step));
  return true;
}

int64_t Enemy::RoundFrames(float step) {
  if (roundFrames_ >= 0 && roundStep_ == step) return roundFrames_;
  // From pointA with the leg there done: the frames to land on pointB and back on pointA.
  int64_t frames = 0;
  constexpr int64_t kLongest = int64_t(1) << 22;
  sw::Vec3 p = pointA;
  while (frames < kLongest) {
    p = sw::MoveTowards(p, pointB, step);
    ++frames;
    if (p.x == pointB.x) break;
  }
  while (frames < kLongest) {
    p = sw::MoveTowards(p, pointA, step);
    ++frames;
    if (p.x == pointA.x) break;
  }
  roundStep_ = step;
  roundFrames_ = frames < kLongest && SameBits(p, pointA) ? frames : 0;  // 0: no round to skip
  return roundFrames_;
}

bool Enemy::Ticks(int64_t n, float step) {
  if (step == 0) n = std::min<int64_t>(n, 2);  // still: after a turn nothing changes any more
  while (n > 0) {
    // Worth a round's reckoning only for a long run of equal steps (a headless or steady clock);
    // a clock whose step changes every frame gives runs of one.
    const sw::Vec3 p = object().position();
    if (n >= kWorthARound && !firstLeg_ && !legToB_ && p.x == pointA.x && SameBits(p, pointA) &&
        pointA.x != pointB.x) {
      const int64_t round = RoundFrames(step);
      if (round > 0) n %= round;
      if (n == 0) break;
    }
    if (!Tick(step)) return false;
    --n;
  }
  return true;
}

bool Enemy::CatchUp(const sw::MissedSteps& missed) {
  // speedFactor is the same now as in the frames missed: nothing changes it during a scene.
  bool flying = true;
  missed.ForEachRun([&](float dt, int64_t n) {
    if (flying) flying = Ticks(n, speed * speedFactor * dt);
  });
  return flying;
}

bool Enemy::Far(float& y, float& reach) const {
  const sw::Camera* cam = sw::Camera::main();
  if (!cam) return false;
  // Three screens up or down: out of sight, and out of reach of the character.
  y = object().position().y;
  reach = 6 * cam->halfHeight();
  if (std::fabs(y - cam->object().position().y) <= reach) return false;
  for (const sw::Rigidbody* b : sw::World::Get().physics().bodies())
    if (b->objectPtr() && !b->destroyed() && std::fabs(y - b->object().position().y) <= reach)
      return false;
  return true;
}

void Enemy::PlaceAmirroredEnemy() {
  Manager* m = Manager::current.get();
  if (!m) return;
  const int i = Manager::NextEnemyIndex;
  if (i < 0 || i >= int(m->enemies.size()) || m->enemies[size_t(i)].empty()) return;
  const sw::Vec3 here = object().position();
  sw::Object* copy = sw::Instantiate(m->enemies[size_t(i)].name, {-pointA.x, here.y, here.z});
  if (!copy) return;
  if (auto* twin = copy->GetComponent<Enemy>()) {
    twin->isMirror = true;
    twin->dir = -dir;
  }
}

bool Enemy::MirrorSpaceAvailable() const { return !isMirror && OnOneSide(pointA, pointB); }

sw::Vec3 Enemy::GetItemPos() const {
  const float L = HalfWidth();
  const float lo = std::min(pointA.x, pointB.x) - 2;
  const float hi = std::max(pointA.x, pointB.x) + 2;
  // The pickup goes on the far side of whichever end of the span lies nearer the centre line,
  // where the wider gap to the screen edge is.
  float x;
  if (std::fabs(L) - std::fabs(lo) > std::fabs(L) - std::fabs(hi))
    x = sw::Random::Float(std::min(-L, lo), std::max(-L, lo));
  else
    x = sw::Random::Float(std::min(hi, L), std::max(hi, L));
  const sw::Vec3 here = object().position();
  return {sw::Clamp(x, -L, L), here.y, here.z};
}

void Enemy::SetSpeed() {
  switch (type) {
    case BirdType::Big:
      speed = sw::Random::Float(Manager::BigMin, Manager::BigMax);
      break;
    case BirdType::Small:
      speed = sw::Random::Float(Manager::SmallMin, Manager::SmallMax);
      break;
    case BirdType::Medium:
    default:
      speed = sw::Random::Float(Manager::MedMin, Manager::MedMax);
      break;
  }
}

void Enemy::HandleItemPlacement() {
  Manager* m = Manager::current.get();
  if (!m) return;
  if (powerUpTime)
    m->PlacePowerUp(GetItemPos());
  else if (diamondTime)
    m->PlaceDiamond(GetItemPos());
}

}  // namespace game
