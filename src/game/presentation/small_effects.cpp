#include "presentation/small_effects.h"

#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/time/time.h"
#include "run/player.h"

namespace game {

SW_COMPONENT(FadeOnJump);
SW_COMPONENT(PlayOnEnable);
SW_COMPONENT(EffectHandler);
SW_COMPONENT(RotateIndefinitely);

void FadeOnJump::OnEnable() {
  jumpId_ = Player::OnJump.Attach([this] { OnJump(); });
  idleId_ = Player::OnIdle.Attach([this] { OnIdle(); });
  OnIdle();
}

void FadeOnJump::OnDisable() {
  if (jumpId_) Player::OnJump.Detach(jumpId_);
  if (idleId_) Player::OnIdle.Detach(idleId_);
  jumpId_ = idleId_ = 0;
}

// Both fades run in game time, so a slow-motion power-up stretches them too.
void FadeOnJump::OnIdle() { sw::Fade(GetComponent<sw::SpriteRenderer>(), 1, 0); }

void FadeOnJump::OnJump() { sw::Fade(GetComponent<sw::SpriteRenderer>(), 0.5f, 0.7f); }

void PlayOnEnable::OnEnable() {
  if (auto* t = GetComponent<sw::TweenAnimation>()) t->Play();
}

void EffectHandler::OnEnable() {
  auto* a = GetComponent<sw::AudioSource>();
  if (a) a->Play();
  // Shown for as long as its sound lasts, in game time: a pause keeps it on screen.
  const float length = a && a->clip ? a->clip->Length() : 0.0f;
  Invoke([this] { Remove(); }, length);
}

void EffectHandler::Remove() {
  sw::Object& o = object();
  o.SetPosition({100, 100, 100});
  o.SetActive(false);
}

void RotateIndefinitely::Update() { object().RotateZ(-speed * sw::Time::deltaTime()); }

}  // namespace game
