/*
 * Places the camera by height alone, keeping its x and z. While Player::GameReady is set, each
 * late update puts it where FollowHeight says for the player; Init starts a routine that returns
 * it to the starting height and raises OnCamInPlace on arrival. Both write the same local
 * position, and the routine does not check GameReady itself.
 */
#include "run/follow_player.h"

#include <cmath>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/object.h"
#include "platform/time/time.h"
#include "run/fading_group.h"
#include "run/manager.h"
#include "run/player.h"

namespace game {

SW_COMPONENT(FollowPlayer);

float FollowPlayer::FollowHeight(float h) const { return sw::Clamp(h - offset, 0.0f, h + 5); }

void FollowPlayer::Awake() {
  sw::Vec3 p = object().localPosition;
  object().localPosition = {p.x, FollowHeight(Player::startingHeight), p.z};
}

void FollowPlayer::Start() {
  current = this;
  player = Manager::player;
  x = object().localPosition.x;
  z = object().localPosition.z;
}

void FollowPlayer::LateUpdate() {
  if (!Player::GameReady || !player) return;
  object().localPosition = {x, FollowHeight(player->position().y), z};
}

sw::Routine FollowPlayer::UpdateCameraLocation(bool death) {
  // After the last heart the camera holds until a continue gives the hearts back.
  if (death)
    while (Player::health <= 0) co_await sw::NextFrame();
  sw::Object& cam = object();
  const sw::Vec3 here = cam.localPosition;
  const sw::Vec3 target{here.x, FollowHeight(Player::startingHeight), here.z};
  const float duration = 0.2f;
  const float distance = std::fabs(here.y - target.y);
  // Speed grows with the distance, so a glide takes about 0.2 s whatever its length: 5 units go at
  // 25 a second.
  const float speed = distance / duration;
  co_await sw::WaitForSeconds(0.5f);
  if (distance > kFarTraject) {
    OnFarTraject.Raise();
    co_await sw::WaitForSeconds(FadingGroup::fadingOutDuration);
    cam.localPosition = target;
    OnCamInPlace.Raise();
    co_return;
  }
  // MoveTowards does not pass the target and lands exactly on it, so this exact comparison ends
  // the loop.
  while (cam.localPosition.y != target.y) {
    cam.localPosition = sw::MoveTowards(cam.localPosition, target, speed * sw::Time::deltaTime());
    co_await sw::EndOfFrame();
  }
  OnCamInPlace.Raise();
}

void FollowPlayer::Init(bool afterdeath) { StartRoutine(UpdateCameraLocation(afterdeath)); }

}  // namespace game
