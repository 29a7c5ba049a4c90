/*
 * Tweens one shared alpha, g_transparency, and has Update pull the group's sprites after it while
 * a fade flag is up. Camera events from FollowPlayer drive it: OnFarTraject fades to 0 and
 * OnCamInPlace settles everything at full alpha. The value is static, so a group's Awake resets it
 * for all.
 */
#include "run/fading_group.h"

#include <algorithm>
#include <vector>

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "run/follow_player.h"
#include "run/manager.h"

namespace game {

SW_COMPONENT(FadingGroup);
SW_COMPONENT(JoinFadingGroup);

namespace {
SW_STATIC(float, g_transparency, 0);
}

float FadingGroup::transparency() { return g_transparency; }
void FadingGroup::SetTransparency(float t) { g_transparency = t; }

void FadingGroup::Awake() {
  current = this;
  g_transparency = 0;
}

void FadingGroup::OnEnable() {
  if (AutoFadeIn) {
    // Set before Fade, which finds AutoFadeIn still up, clears it and starts from this 0.5 instead
    // of the ladder top's alpha.
    g_transparency = 0.5f;
    Fade(1, 0.8f, false);
  }
  farId_ = FollowPlayer::OnFarTraject.Attach([this] { OnFarTraject(); });
  inPlaceId_ = FollowPlayer::OnCamInPlace.Attach([this] { OnCamInPlace(); });
}

void FadingGroup::OnDisable() {
  FollowPlayer::OnFarTraject.Detach(farId_);
  FollowPlayer::OnCamInPlace.Detach(inPlaceId_);
}

void FadingGroup::Fade(float value, float duration, bool from0) {
  if (AutoFadeIn) {
    AutoFadeIn = false;
  } else if (sw::World::Get().activeScene() == "GAMEPLAY") {
    // The ladder top always belongs to the group, so its alpha is where the group stands now.
    if (sw::Object* top = Manager::ladderTop.get())
      if (auto* r = top->GetComponent<sw::SpriteRenderer>()) g_transparency = r->color.a;
  }
  if (from0) g_transparency = 0;
  // isFadingOut marks a rising or level alpha, isFadingIn a falling one; Update picks max or min
  // by them.
  isFadingOut = g_transparency <= value;
  isFadingIn = g_transparency > value;
  // On the real clock: a fade under a paused game (the continue panel) still ends.
  tweener =
      sw::World::Get()
          .tweens()
          .To([] { return g_transparency; }, [](float t) { g_transparency = t; }, value, duration)
          .OnComplete([this] { Done(); })
          .RealTime()
          .LiveWith(LifetimeToken());
}

void FadingGroup::Settle() {
  // The tween goes first, or it would keep writing the shared alpha after the sprites are set.
  tweener.Kill(false);
  Done();
  g_transparency = 1;
  sprites_.clear();
  object().GetComponentsInChildren(sprites_);
  spritesAt_ = sw::World::Get().treeVersion();
  spritesKnown_ = true;
  for (sw::SpriteRenderer* s : sprites_) s->color.a = 1;
  if (unbuilt)
    for (float& a : *unbuilt) a = 1;
}

void FadingGroup::Done() {
  isFadingIn = false;
  isFadingOut = false;
}

void FadingGroup::Update() {
  if (!isFadingIn && !isFadingOut) return;
  const uint64_t now = sw::World::Get().treeVersion();
  // The cached pointers are raw, so a changed tree version must bring a new gathering before they
  // are used.
  if (!spritesKnown_ || spritesAt_ != now) {
    sprites_.clear();
    object().GetComponentsInChildren(sprites_);
    spritesAt_ = now;
    spritesKnown_ = true;
  }
  // With the shared alpha rising through 0.5, a sprite at 0.2 goes to 0.5 and one at 0.9 stays
  // until the value passes it.
  for (sw::SpriteRenderer* s : sprites_)
    s->color.a =
        isFadingOut ? std::max(s->color.a, g_transparency) : std::min(s->color.a, g_transparency);
  if (unbuilt)
    for (float& a : *unbuilt)
      a = isFadingOut ? std::max(a, g_transparency) : std::min(a, g_transparency);
}

// The cut is made while the world is faded out; the picture after it shows the world settled.
void FadingGroup::OnCamInPlace() { Settle(); }

void FadingGroup::OnFarTraject() { Fade(0, fadingOutDuration, false); }

void JoinFadingGroup::Start() {
  // With no current group the object keeps its parent.
  if (FadingGroup* g = FadingGroup::current.get()) object().SetParent(&g->object(), true);
}

}  // namespace game
