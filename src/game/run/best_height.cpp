#include "run/best_height.h"

#include <string>

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/save/prefs.h"
#include "platform/time/routine.h"
#include "platform/tween/tween.h"
#include "run/save_keys.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(BestHeight);
SW_COMPONENT(NewBest);

void BestHeight::OnEnable() { Refresh(); }

void BestHeight::Refresh() {
  auto* label = GetComponent<sw::Text>();
  if (!label) return;
  const int best = sw::Prefs::GetInt(save::kHighMeter);
  label->text = best > 0 ? Translator::Translate("BEST") + std::to_string(best) + "M" : "";
}

void NewBest::Start() {
  sw::Object* b = badge.get();
  if (!b) return;
  b->SetActive(beaten);
  if (!beaten) return;
  beaten = false;
  StartRoutine(Show());
}

// The badge grows from nothing with an overshoot and the fanfare plays; then it keeps a slow
// pulse, all in real time so a stopped game clock cannot hold it.
sw::Routine NewBest::Show() {
  sw::Object* b = badge.get();
  const sw::Vec3 size = b->localScale;
  b->localScale = {0, 0, size.z};
  co_await sw::WaitForRealSeconds(delay);
  if (!badge) co_return;
  sw::ScaleTo(b, size, 0.45f).Ease(27).RealTime();
  if (auto* audio = GetComponent<sw::AudioSource>(); audio && sound) audio->PlayOneShot(sound);
  co_await sw::WaitForRealSeconds(0.5f);
  if (!badge) co_return;
  sw::ScaleTo(b, size * 1.08f, 0.6f).Ease(4).Loop(-1, sw::LoopType::PingPong).RealTime();
}

}  // namespace game
