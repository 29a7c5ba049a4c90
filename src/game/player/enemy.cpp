#include "player/enemy.h"

#include <algorithm>
#include <cmath>

#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/statics.h"
#include "platform/objects/world.h"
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

}  // namespace

void Enemy::Awake() { sprite_ = object().GetComponentInChildren<sw::SpriteRenderer>(true); }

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
  co_await MoveObject(pointB);
  // Turning points that coincide (a screen of no width: a bird placed without the scene's
  // helper) leave no leg to fly; the bird hovers where it is.
  if (pointA.x == pointB.x) co_return;
  for (;;) {
    co_await MoveObject(pointA);
    co_await MoveObject(pointB);
  }
}

sw::Routine Enemy::MoveObject(sw::Vec3 target) {
  dir = -dir;
  // The art faces left; the picture is mirrored exactly on the legs that begin with dir -1.
  if (sprite_) sprite_->flipX = dir == -1;
  sw::Object& o = object();
  // The place is read once a frame (a leg runs for hundreds of frames, for every bird of the
  // tower); the leg runs along x alone, which MoveTowards takes without a square root.
  for (sw::Vec3 p = o.position(); p.x != target.x; p = o.position()) {
    const float step = speed * speedFactor * sw::Time::deltaTime();
    o.SetPosition(sw::MoveTowards(p, target, step));
    co_await sw::EndOfFrame();
  }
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
