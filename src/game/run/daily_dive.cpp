#include "run/daily_dive.h"

#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/objects/object.h"
#include "platform/save/prefs.h"
#include "platform/time/random.h"
#include "run/save_keys.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(DailyDive);
SW_COMPONENT(DailyBest);

void DailyDive::Play() { pending = true; }

std::string DailyDive::Today() { return sw::Device::LocalDateTime().substr(0, 10); }

unsigned long long DailyDive::SeedOf(const std::string& day) {
  // FNV-1a over the date's text: nothing of the device but the date goes in.
  unsigned long long h = 1469598103934665603ULL;
  for (unsigned char c : day) h = (h ^ c) * 1099511628211ULL;
  return h;
}

bool DailyDive::TakeRun() {
  active = pending;
  pending = false;
  if (active) sw::Random::Seed(SeedOf(Today()));
  return active;
}

int DailyDive::BestToday() {
  if (sw::Prefs::GetString(save::kDailyDate) != Today()) return 0;
  return sw::Prefs::GetInt(save::kDailyBest);
}

void DailyDive::RunEnded(int metres) {
  if (!active) return;
  if (metres <= BestToday()) return;
  sw::Prefs::SetString(save::kDailyDate, Today());
  sw::Prefs::SetInt(save::kDailyBest, metres);
}

void DailyBest::OnEnable() {
  auto* label = GetComponent<sw::Text>();
  if (!label) return;
  const int best = DailyDive::BestToday();
  label->text = best > 0 ? Translator::Translate("DAILYBEST") + std::to_string(best) + "M"
                         : Translator::Translate("DAILYNEW");
}

}  // namespace game
