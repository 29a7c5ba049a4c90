#include "run/falling_antagonist.h"

#include <cmath>

#include "platform/base/fmath.h"
#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "run/daily_dive.h"
#include "run/helper.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/tower_random.h"

namespace game {

SW_COMPONENT(FallingAntagonist);

namespace {

const char* Kind(FallerType t) { return t == FallerType::Bird ? "Bird" : "Bomb"; }

// Headless runs follow the divers in the trace: when one is sent and when it leaves the screen.
void TraceDiver(const char* what, FallerType t, sw::Vec3 at) {
  sw::Trace::Emit("diver", {{"event", what},
                            {"type", Kind(t)},
                            {"x", std::round(double(at.x) * 1000) / 1000},
                            {"y", std::round(double(at.y) * 1000) / 1000}});
}

// A vector given in the object's own axes, in world axes (only z turns in this flat game).
sw::Vec3 ToWorld(const sw::Object& o, sw::Vec3 v) {
  const float a = o.worldRotationZ() * sw::kDeg2Rad;
  const float c = sw::fm::Cos(a), s = sw::fm::Sin(a);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

void FallingAntagonist::Start() {
  // Always a little faster than the character can fall, so that it cannot be outrun.
  const float fall = Player::current ? Player::current->maxFallingSpeed : 0.0f;
  speed = fall * (float(FasterThanPlayerByPercent) * 0.01f + 1);
}

void FallingAntagonist::OnEnable() {
  TraceDiver("sent", type, object().position());
  if (auto* a = GetComponent<sw::AudioSource>()) a->Play();
  if (DailyDive::active) return;  // the daily tower drew its next wait when it planned the dive
  if (type == FallerType::Bird) {
    Manager::currBirdCount = 0;
    Manager::nextBirdInit = TowerRandom::Int(minAppearance, maxAppearance);
  } else {
    Manager::currBombCount = 0;
    Manager::nextBombInit = TowerRandom::Int(minAppearance, maxAppearance);
  }
}

void FallingAntagonist::Update() {
  sw::Object& o = object();
  // The bird dives along its own down axis; the bomb drifts one unit right for every five down.
  sw::Vec3 v =
      type == FallerType::Bomb ? sw::Vec3{0.2f * speed, -speed, 0} : ToWorld(o, {0, -1, 0}) * speed;
  if (IsOutOfScreen()) {
    TraceDiver("off", type, o.position());
    o.SetActive(false);
    return;
  }
  // The step is taken in the object's own axes, as a translate in self space does.
  o.Translate(ToWorld(o, v * sw::Time::deltaTime()));
}

bool FallingAntagonist::IsOutOfScreen() const {
  // The screen limit was measured once at start-up: the floor is a fixed height in the world,
  // the bottom of the first screen, not the edge of the camera that follows the dive.
  const sw::Vec3 p = object().position();
  const sw::Vec2 L = Helper::_screenLimit;
  return std::fabs(p.x) > std::fabs(L.x) + 1 || p.y < L.y - 1;
}

}  // namespace game
