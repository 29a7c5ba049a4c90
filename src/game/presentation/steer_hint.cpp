/*
 * Turns player events into fades of a CanvasGroup's alpha. While enabled, a jump calls Show if the
 * lesson is still pending, and a death or splash calls Hide. Update ends the lesson by saving the
 * flag that Pending reads. showing_ holds the state last asked for, while fade_ may still be
 * moving towards it.
 */
#include "presentation/steer_hint.h"

#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/save/prefs.h"
#include "platform/tween/tween.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/save_keys.h"

namespace game {

SW_COMPONENT(SteerHint);

namespace {

sw::CanvasGroup* Group(sw::Component& c) { return c.GetComponent<sw::CanvasGroup>(); }

// A panel the run opens over the HUD at a dive's end.
bool PanelOpen() {
  const Manager* m = Manager::current.get();
  if (!m) return false;
  for (const sw::Object* panel : {m->checkpoint.get(), m->continuePanel.get()})
    if (panel && panel->activeInHierarchy()) return true;
  return false;
}

}  // namespace

bool SteerHint::Pending() { return sw::Prefs::GetInt(save::kTutoSteer) == 0; }

void SteerHint::Awake() {
  if (sw::CanvasGroup* g = Group(*this)) g->alpha = 0;
}

void SteerHint::OnEnable() {
  jumpId_ = Player::OnJump.Attach([this] {
    if (Pending()) Show();
  });
  dieId_ = Player::OnDie.Attach([this] { Hide(); });
  splashId_ = Player::OnSplash.Attach([this] { Hide(); });
}

void SteerHint::OnDisable() {
  Player::OnJump.Detach(jumpId_);
  Player::OnDie.Detach(dieId_);
  Player::OnSplash.Detach(splashId_);
  jumpId_ = dieId_ = splashId_ = 0;
}

// A steer is the only thing that gives the character a sideways speed during a dive.
void SteerHint::Update() {
  if (!showing_) {
    // With showing_ false, a tween still active here is the fade-out Hide began, so it is cut
    // short at alpha 0.
    if (fade_.IsActive() && PanelOpen()) {
      fade_.Kill();
      if (sw::CanvasGroup* g = Group(*this)) g->alpha = 0;
    }
    return;
  }
  Player* p = Player::current.get();
  if (!p || !p->Flying() || p->x == 0) return;
  sw::Prefs::SetInt(save::kTutoSteer, 1);
  Hide();
}

void SteerHint::Show() {
  showing_ = true;
  fade_.Kill();
  fade_ = sw::Fade(Group(*this), 1, fadeIn).RealTime();
}

void SteerHint::Hide() {
  // A splash after a death finds showing_ already false, so it can't restart the fade-out at full
  // length.
  if (!showing_) return;
  showing_ = false;
  fade_.Kill();
  fade_ = sw::Fade(Group(*this), 0, fadeOut).RealTime();
}

}  // namespace game
