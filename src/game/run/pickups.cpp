#include "run/pickups.h"

#include <cstdio>
#include <string>

#include "platform/base/log.h"
#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/physics/physics.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "run/counters.h"
#include "run/game_time.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/save_keys.h"

namespace game {

SW_COMPONENT(Diamond);
SW_COMPONENT(Diamonds);
SW_COMPONENT(PowerUp);
SW_COMPONENT(RespawnPlayer);

namespace {

bool IsCharacter(const sw::Object& o) { return o.tag == "Player"; }

void Play(sw::Object& o) {
  if (auto* a = o.GetComponent<sw::AudioSource>()) a->Play();
}

// The short form a float takes in the log: 0.3, 2.5, 1e-07.
std::string Short(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", double(v));
  return buf;
}

}  // namespace

void Diamond::OnTriggerEnter(sw::Object& other) {
  if (!IsCharacter(other)) return;
  if (auto* shape = GetComponent<sw::CircleCollider>()) shape->SetEnabled(false);
  Play(object());
  // The balance and the collected total move together, or not at all.
  save::AddCounts({{save::kDiamonds, 1}, {save::kGatherDiamonds, 1}});
  if (Diamonds* label = Diamonds::current.get()) label->UpdateUI();
  object().localScale = {0, 0, 0};
}

void Diamonds::Awake() { current = this; }
void Diamonds::Start() { UpdateUI(); }
void Diamonds::LateUpdate() {
  if (sw::Prefs::Revision() != shownRevision_) UpdateUI();
}
void Diamonds::UpdateUI() {
  shownRevision_ = sw::Prefs::Revision();
  if (auto* t = GetComponent<sw::Text>())
    t->text = std::to_string(save::ReadCount(save::kDiamonds));
}

void PowerUp::OnTriggerEnter(sw::Object& other) {
  if (!IsCharacter(other)) return;
  sw::Debug::Log("Collected by: " + std::to_string(object().instanceId()));
  if (auto* shape = GetComponent<sw::CircleCollider>()) shape->SetEnabled(false);
  Play(object());
  slowScale = float(slowMoPercent) * 0.01f;
  GameTime::SlowMotion(slowScale);
  object().localScale = {0, 0, 0};
  if (remainningDuration <= 0.1f)
    effect_ = StartRoutine(TrackEffect());
  else
    remainningDuration += effectDuration;
}

sw::Routine PowerUp::TrackEffect() {
  remainningDuration = effectDuration;
  while (remainningDuration > 0) {
    // Stopped: the slow motion holds where it is, its time left kept for when the stop ends.
    if (sw::Time::timeScale() <= 0) {
      co_await sw::WaitUntil([] { return sw::Time::timeScale() > 0; });
      continue;
    }
    sw::Debug::Log(Short(remainningDuration));
    // A tenth of a second of real time per step, whatever the slow-motion factor.
    co_await sw::WaitForSeconds(sw::Time::timeScale() * 0.1f);
    remainningDuration -= 0.1f;
  }
  remainningDuration = 0;
  GameTime::SlowMotionEnded();
}

void RespawnPlayer::OnTriggerEnter(sw::Object& other) {
  if (!IsCharacter(other)) return;
  Player* p = other.GetComponent<Player>();
  // A dive ends once: a second zone touched in the same frame, or on the way back up, is not
  // a second death.
  if (p && p->DiveEnded()) return;
  PowerUp::remainningDuration = 0;
  if (win) {
    if (p) p->Win();
    return;
  }
  Manager* m = Manager::current.get();
  if (m && m->invincibleMode) return;
  if (m) m->ShakeCamera();
  if (vanish) object().localScale = {0, 0, 0};
  if (p) p->Die(explode);
}

}  // namespace game
