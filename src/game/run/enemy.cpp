#include "run/enemy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "run/helper.h"
#include "run/manager.h"
#include "run/tower_random.h"

namespace game {

SW_COMPONENT(Enemy);

namespace {

float HalfWidth() { return Helper::_fieldLimit.x; }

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

void Enemy::Start() {
  if (!resumed_) StartRoutine(Fly());
}

sw::Vec3 Enemy::PosOf(const Enemy& e) { return e.object().position(); }
void Enemy::SetPosOf(Enemy& e, sw::Vec3 p) { e.object().SetPosition(p); }
void Enemy::TurnedOf(Enemy& e) {
  // The art faces left; the picture is mirrored exactly on the legs that begin with dir -1.
  if (e.sprite_) e.sprite_->flipX = e.flight.dir == -1;
}

void Enemy::ComputeTurningPoints() { TurningPointsOf(*this); }

template <class B>
void Enemy::TurningPointsOf(B& b) {
  const sw::Vec3 here = PosOf(b);
  const float L = HalfWidth();
  const float d = float(b.flight.dir);
  b.flight.pointA = here;
  b.flight.pointB = here;
  switch (b.flight.cross) {
    case CrossingType::Full:
      b.flight.pointA.x = -L * d;
      b.flight.pointB.x = L * d;
      break;
    case CrossingType::Side:
      // Half a world unit past the centre line, whatever the width of the screen.
      b.flight.pointA.x = 0.5f * d;
      b.flight.pointB.x = L * d;
      break;
    case CrossingType::Mid:
      b.flight.pointA.x = -0.5f * L * d;
      b.flight.pointB.x = 0.5f * L * d;
      break;
    case CrossingType::Edge:
      b.flight.pointA.x = -L * d;
      b.flight.pointB.x = b.flight.pointA.x + 0.5f * L * d;
      break;
    case CrossingType::Random:
    default: {
      // A twin keeps to a shorter reach, so the pair does not cross over each other.
      const float r = TowerRandom::Float(0.5f * L, b.flight.isMirror ? L : 1.4f * L);
      b.flight.pointB.x = sw::Clamp(b.flight.pointA.x + d * r, -L, L);
      break;
    }
  }
}

template <class B, class Twin, class Item>
bool Enemy::BeginOf(B& b, float step, Twin&& twin, Item&& item) {
  TurningPointsOf(b);
  const bool random = b.flight.cross != CrossingType::Full &&
                      b.flight.cross != CrossingType::Side && b.flight.cross != CrossingType::Mid &&
                      b.flight.cross != CrossingType::Edge;
  if (random) {
    // The bird sits on its first turning point (already its own place).
    bool twinned = false;
    if (!b.flight.isMirror && OnOneSide(b.flight.pointA, b.flight.pointB) &&
        TowerRandom::Value() < 0.7f) {
      twin();
      twinned = true;
    }
    if (!twinned) item();
  } else if (b.flight.cross != CrossingType::Full) {
    item();
  }
  SetSpeed(b);
  // To pointB first, then back and forth for ever: a move at once, then one at the end of every
  // frame.
  b.flight.leg.toB = true;
  b.flight.leg.first = true;
  BeginLegOf(b);
  return TickOf(b, b.flight.speed * speedFactor * step);
}

void Enemy::Begin(Kept& k, float step, const std::function<void(const Kept&)>& twin,
                  const std::function<void(bool, sw::Vec3)>& item) {
  k.flight.flying = BeginOf(
      k, step, [&] { twin(k); }, [&] { ItemOf(k, item); });
}

sw::Routine Enemy::Fly() {
  if (!resumed_) {
    flight.flying = BeginOf(
        *this, sw::Time::deltaTime(), [this] { PlaceAmirroredEnemy(); },
        [this] { HandleItemPlacement(); });
    // This frame's end-of-frame move is still to come.
    flight.accountedUpTo = sw::Time::frameCount() - 1;
  }
  if (!flight.flying) co_return;
  // Far from the camera and the character the bird sleeps instead, and on waking flies the
  // frames it missed in one go, to the same place, heading and picture.
  for (;;) {
    co_await sw::EndOfFrame();
    float y, reach;
    if (Far(y, reach)) {
      const sw::MissedSteps missed =
          co_await sw::SleepWhileFar(y, reach, sw::Watch::CameraAndBodies);
      flight.accountedUpTo += missed.frames();
      if (!FlyMissed(missed)) {
        flight.flying = false;
        co_return;
      }
      if (!sw::Time::inEndOfFrame()) continue;  // woken before its turn in this frame
    }
    if (!Tick(flight.speed * speedFactor * sw::Time::deltaTime())) {
      flight.flying = false;
      co_return;
    }
    flight.accountedUpTo = sw::Time::frameCount();
  }
}

Enemy::Kept Enemy::Keep() const { return {flight, object().position()}; }

void Enemy::Resume(const Kept& k, const sw::MissedSteps& missed) {
  flight = k.flight;
  object().SetPosition(k.at);
  TurnedOf(*this);  // every leg began with the picture turned to its heading
  resumed_ = true;
  roundFrames_ = -1;
  if (!flight.flying) return;
  flight.accountedUpTo += missed.frames();
  flight.flying = FlyMissed(missed);
  if (flight.flying) StartRoutine(Fly());
}

template <class B>
void Enemy::BeginLegOf(B& b) {
  b.flight.dir = -b.flight.dir;
  TurnedOf(b);
  Leg& leg = b.flight.leg;
  leg.target = leg.toB ? b.flight.pointB : b.flight.pointA;
}

bool Enemy::Tick(float step) { return TickOf(*this, step); }

template <class B>
bool Enemy::TickOf(B& b, float step) {
  // The place is read once a frame; the leg runs along x alone, which MoveTowards takes without
  // a square root. A leg that is over gives way to the next in the same frame.
  Leg& leg = b.flight.leg;
  sw::Vec3 p = PosOf(b);
  while (p.x == leg.target.x) {
    // Turning points that coincide (a screen of no width: a bird placed without the scene's
    // helper) leave no leg to fly; the bird hovers where it is.
    if (leg.first && b.flight.pointA.x == b.flight.pointB.x) return false;
    leg.first = false;
    leg.toB = !leg.toB;
    BeginLegOf(b);
    p = PosOf(b);
  }
  SetPosOf(b, sw::MoveTowards(p, leg.target, step));
  return true;
}

int64_t Enemy::RoundOf(sw::Vec3 a, sw::Vec3 b, float step, float& cachedStep, int64_t& cached) {
  if (cached >= 0 && cachedStep == step) return cached;
  // From pointA with the leg there done: the frames to land on pointB and back on pointA.
  int64_t frames = 0;
  constexpr int64_t kLongest = int64_t(1) << 22;
  sw::Vec3 p = a;
  while (frames < kLongest) {
    p = sw::MoveTowards(p, b, step);
    ++frames;
    if (p.x == b.x) break;
  }
  while (frames < kLongest) {
    p = sw::MoveTowards(p, a, step);
    ++frames;
    if (p.x == a.x) break;
  }
  cachedStep = step;
  cached = frames < kLongest && SameBits(p, a) ? frames : 0;  // 0: no round to skip
  return cached;
}

bool Enemy::Ticks(int64_t n, float step) {
  return TicksOf(*this, n, step, roundStep_, roundFrames_);
}

template <class B>
bool Enemy::TicksOf(B& b, int64_t n, float step, float& roundStep, int64_t& roundFrames) {
  if (step == 0) n = std::min<int64_t>(n, 2);  // still: after a turn nothing changes any more
  const Leg& leg = b.flight.leg;
  while (n > 0) {
    // Worth a round's reckoning only for a long run of equal steps (a headless or steady clock);
    // a clock whose step changes every frame gives runs of one.
    const sw::Vec3 p = PosOf(b);
    if (n >= kWorthARound && !leg.first && !leg.toB && p.x == b.flight.pointA.x &&
        SameBits(p, b.flight.pointA) && b.flight.pointA.x != b.flight.pointB.x) {
      const int64_t round = RoundOf(b.flight.pointA, b.flight.pointB, step, roundStep, roundFrames);
      if (round > 0) n %= round;
      if (n == 0) break;
    }
    if (!TickOf(b, step)) return false;
    --n;
  }
  return true;
}

bool Enemy::FlyMissed(const sw::MissedSteps& missed) {
  // speedFactor is the same now as in the frames missed: nothing changes it during a scene.
  bool flying = true;
  missed.ForEachRun([&](float dt, int64_t n) {
    if (flying) flying = Ticks(n, flight.speed * speedFactor * dt);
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
  sw::Object* copy =
      sw::Instantiate(m->enemies[size_t(i)].name, {-flight.pointA.x, here.y, here.z});
  if (!copy) return;
  if (auto* twin = copy->GetComponent<Enemy>()) {
    twin->flight.isMirror = true;
    twin->flight.dir = -flight.dir;
  }
}

bool Enemy::MirrorSpaceAvailable() const {
  return !flight.isMirror && OnOneSide(flight.pointA, flight.pointB);
}

sw::Vec3 Enemy::GetItemPos() const { return ItemPosOf(*this); }

template <class B>
sw::Vec3 Enemy::ItemPosOf(const B& b) {
  const float L = HalfWidth();
  const float lo = std::min(b.flight.pointA.x, b.flight.pointB.x) - 2;
  const float hi = std::max(b.flight.pointA.x, b.flight.pointB.x) + 2;
  // The pickup goes on the far side of whichever end of the span lies nearer the centre line,
  // where the wider gap to the screen edge is.
  float x;
  if (std::fabs(L) - std::fabs(lo) > std::fabs(L) - std::fabs(hi))
    x = TowerRandom::Float(std::min(-L, lo), std::max(-L, lo));
  else
    x = TowerRandom::Float(std::min(hi, L), std::max(hi, L));
  const sw::Vec3 here = PosOf(b);
  return {sw::Clamp(x, -L, L), here.y, here.z};
}

template <class B>
void Enemy::SetSpeed(B& b) {
  switch (b.flight.type) {
    case BirdType::Big:
      b.flight.speed = TowerRandom::Float(Manager::BigMin, Manager::BigMax);
      break;
    case BirdType::Small:
      b.flight.speed = TowerRandom::Float(Manager::SmallMin, Manager::SmallMax);
      break;
    case BirdType::Medium:
    default:
      b.flight.speed = TowerRandom::Float(Manager::MedMin, Manager::MedMax);
  }
}

template <class B, class Place>
void Enemy::ItemOf(const B& b, Place&& place) {
  if (!Manager::current.get()) return;
  if (b.flight.powerUpTime)
    place(true, ItemPosOf(b));
  else if (b.flight.diamondTime)
    place(false, ItemPosOf(b));
}

void Enemy::HandleItemPlacement() {
  Manager* m = Manager::current.get();
  ItemOf(*this, [m](bool power, sw::Vec3 at) {
    if (power)
      m->PlacePowerUp(at);
    else
      m->PlaceDiamond(at);
  });
}

}  // namespace game
