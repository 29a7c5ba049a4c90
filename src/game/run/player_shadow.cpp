#include "run/player_shadow.h"

#include <cmath>

#include "platform/base/math.h"
#include "platform/objects/object.h"
#include "run/manager.h"

namespace game {

SW_COMPONENT(PlayerShadow);

void PlayerShadow::Start() { altitude = object().position().y; }

void PlayerShadow::Update() {
  sw::Object* who = Manager::player.get();
  if (!who) return;
  const sw::Vec3 c = who->position();
  sw::Object& o = object();
  const sw::Vec3 p = o.position();
  o.SetPosition({c.x, p.y, p.z});
  // The divisor is the character's height above the shadow: full size within a unit of it,
  // a fifth of it from five units up (and below the shadow, where the divisor turns negative).
  const float s = sw::Clamp(1 / (std::fabs(altitude) + c.y), 0.2f, 1.0f);
  o.localScale = {s, s, s};
}

}  // namespace game
