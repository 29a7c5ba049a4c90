/*
 * Carries the day's dive from the menu to the game-over screen. Play sets `pending`; TakeRun turns
 * it into `active`, fixes the day and seeds the tower from it; RunEnded compares the height with
 * the saved best and fills the `last...` values. The label components only read this shared state,
 * so TakeRun has to come before the dive's labels start, and RunEnded before DailyResult is
 * enabled.
 */
#include "run/daily_dive.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/objects/object.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "run/daily_ghost.h"
#include "run/ladder.h"
#include "run/manager.h"
#include "run/save_keys.h"
#include "run/tower_random.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(DailyDive);
SW_COMPONENT(DailyBest);
SW_COMPONENT(DailyCountdown);
SW_COMPONENT(DailyLabel);
SW_COMPONENT(DailyResult);
SW_COMPONENT(DailyBestLine);

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long DaysFrom(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Days before the month, counted from March: March gives 2 / 5 = 0, April 155 / 5 = 31, May 308
  // / 5 = 61.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days. 1970-01-01 has era 4 and doe 135080: 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

bool ParseDay(const std::string& day, int& y, int& m, int& d) {
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (day[size_t(i)] < '0' || day[size_t(i)] > '9') return false;
  y = std::atoi(day.substr(0, 4).c_str());
  m = std::atoi(day.substr(5, 2).c_str());
  d = std::atoi(day.substr(8, 2).c_str());
  return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

long long DayNumber(const std::string& day) {
  int y, m, d;
  // -1 marks a text that is no day, an empty one included; callers test for a number below 0.
  return ParseDay(day, y, m, d) ? DaysFrom(y, m, d) : -1;
}

// Every "%X" of `text` replaced by what `with` gives for X.
template <class F>
std::string Fill(const std::string& text, F&& with) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' that ends the text is copied as it is. The callers here return an unknown letter
    // unchanged, so "%%" comes out as "%".
    if (text[i] == '%' && i + 1 < text.size()) {
      out += with(text[++i]);
      continue;
    }
    out += text[i];
  }
  return out;
}

void Show(sw::Component& c, const std::string& text) {
  if (auto* label = c.GetComponent<sw::Text>()) label->text = text;
}

}  // namespace

void DailyDive::Play() { pending = true; }

namespace {
// Configuration of the program that runs the game, kept across its resets.
bool& FreshStartsValue() {
  static bool on = false;
  return on;
}
}  // namespace

void DailyDive::SetFreshStarts(bool on) { FreshStartsValue() = on; }
bool DailyDive::FreshStarts() { return FreshStartsValue(); }

bool DailyDive::TakeFreshStart() {
  if (!pending || !FreshStarts()) return false;
  freshStartWanted = true;
  return true;
}

std::string DailyDive::Today() {
  if (!forcedDay.empty()) return forcedDay;
  return sw::Device::UtcDateTime().substr(0, 10);
}

long long DailyDive::SecondsToNextTower() {
  const std::string now = sw::Device::UtcDateTime();
  int h = 0, m = 0, s = 0;
  // The time starts at character 11, after the date and a separator; the length check keeps that
  // offset inside the text.
  if (now.size() < 19 || std::sscanf(now.c_str() + 11, "%d:%d:%d", &h, &m, &s) != 3) return 0;
  return 24 * 3600 - (h * 3600 + m * 60 + s);
}

std::string DailyDive::NextTowerText() {
  // Whole minutes, rounded up: "0 min" only in the last second of the day.
  const long long minutes = (SecondsToNextTower() + 59) / 60;
  return Fill(Translator::Translate("NEXTTOWER"), [&](char k) {
    if (k == 'H') return std::to_string(minutes / 60);
    if (k == 'I') return std::to_string(minutes % 60);
    return std::string(1, k);
  });
}

std::string DailyDive::Label(const std::string& day) {
  int y, m, d;
  if (!ParseDay(day, y, m, d)) return Translator::Translate("DAILY");
  const std::string months = Translator::Translate("DAILYMONTHS");  // twelve names, by spaces
  // The month's number stays as the fallback when the translated list has too few names.
  std::string month = std::to_string(m);
  size_t at = 0;
  // Steps to the space before the m-th name. The npos test must stop the loop, since npos + 1
  // wraps to 0 and the search would start over.
  for (int i = 1; i < m && at != std::string::npos; ++i) at = months.find(' ', at + 1);
  if (at != std::string::npos) {
    if (m > 1) ++at;
    // For the last name no space follows; the huge length that results is cut by substr at the end
    // of the list.
    month = months.substr(at, months.find(' ', at) - at);
  }
  return Fill(Translator::Translate("DAILYDAY"), [&](char k) {
    if (k == 'D') return std::to_string(d);
    if (k == 'M') return month;
    if (k == 'N') return std::to_string(m);
    return std::string(1, k);
  });
}

unsigned long long DailyDive::SeedOf(const std::string& day) {
  // FNV-1a over the date's text: nothing of the device but the date goes in.
  unsigned long long h = 1469598103934665603ULL;
  // The product wraps at 64 bits by design. Any change to the constants or to the date's form
  // gives every day another tower.
  for (unsigned char c : day) h = (h ^ c) * 1099511628211ULL;
  return h;
}

bool DailyDive::TakeRun() {
  // The request is used up here, so the next run is an ordinary one unless Play is called again.
  active = pending;
  pending = false;
  plan = DivePlan{};
  // Cleared for ordinary runs too, or their game-over screen would show the result of an earlier
  // daily dive.
  lastWasDaily = false;
  if (!active) {
    TowerRandom::Share();
    return false;
  }
  day = Today();
  TowerRandom::Own(SeedOf(day));
  // The row of days: a dive on the day after the last one adds a day, a gap starts again.
  const std::string last = sw::Prefs::GetString(save::kDailyLast);
  const long long n = DayNumber(day), before = DayNumber(last);
  // A second dive on the same day, or one on an earlier or unreadable day, leaves the row alone.
  // With 4 days saved up to 1 March, a dive on 2 March makes 5 and one on 5 March makes 1.
  if (n >= 0 && n != before && (before < 0 || n > before)) {
    const int streak = before >= 0 && n == before + 1 ? sw::Prefs::GetInt(save::kDailyStreak) : 0;
    sw::Prefs::SetString(save::kDailyLast, day);
    sw::Prefs::SetInt(save::kDailyStreak, streak + 1);
  }
  return true;
}

int DailyDive::BestOf(const std::string& d) {
  // Only one day's best is saved, so asking for any other day gives 0.
  if (sw::Prefs::GetString(save::kDailyDate) != d) return 0;
  return sw::Prefs::GetInt(save::kDailyBest);
}

int DailyDive::Streak() {
  const long long last = DayNumber(sw::Prefs::GetString(save::kDailyLast));
  const long long today = DayNumber(Today());
  // A row that ended yesterday still counts, because today's dive can extend it.
  if (last < 0 || today < 0 || today - last > 1) return 0;
  return sw::Prefs::GetInt(save::kDailyStreak);
}

bool DailyDive::RunEnded(int metres) {
  if (!active) return false;
  // Read before the writes below, as the game-over screen shows the best that stood before this
  // dive.
  const int before = BestOf(day);
  lastWasDaily = true;
  lastHeight = metres;
  lastBestBefore = before;
  lastBeat = metres > before;
  // Taken for every daily dive, whether or not it beats the best.
  lastPath = DailyGhost::PathOfThisDive(day);
  if (!lastBeat) return false;
  // A run begun before midnight is yesterday's: it never overwrites the best of a later day.
  const long long stored = DayNumber(sw::Prefs::GetString(save::kDailyDate));
  // BestOf gave 0 for this older day, which made `lastBeat` true; it is set back so that the
  // screen claims no new best.
  if (stored > DayNumber(day)) return lastBeat = false;
  // The date, the best and the ghost belong together: a best is read only under its date, and a
  // ghost is shown only on its own day.
  sw::Prefs::SetString(save::kDailyDate, day);
  sw::Prefs::SetInt(save::kDailyBest, metres);
  DailyGhost::KeepAsBest(day);
  return true;
}

void DailyBest::OnEnable() {
  const int best = DailyDive::BestToday();
  std::string text = best > 0 ? Translator::Translate("DAILYBEST") + std::to_string(best) + "M"
                              : Translator::Translate("DAILYNEW");
  if (const int streak = DailyDive::Streak(); streak > 0)
    text += Fill(Translator::Translate("DAILYSTREAK"),
                 [&](char k) { return k == 'S' ? std::to_string(streak) : std::string(1, k); });
  Show(*this, text);
}

void DailyCountdown::OnEnable() {
  // No minute count is -1, so the Update that follows always writes the label.
  shownMinute_ = -1;
  Update();
}

void DailyCountdown::Update() {
  const long long minute = (DailyDive::SecondsToNextTower() + 59) / 60;
  if (minute == shownMinute_) return;
  shownMinute_ = minute;
  Show(*this, DailyDive::NextTowerText());
}

void DailyLabel::Start() {
  if (!DailyDive::active) {
    object().SetActive(false);
    return;
  }
  std::string text = DailyDive::Label(DailyDive::day);
  if (const int best = DailyDive::BestOf(DailyDive::day); best > 0)
    text += Fill(Translator::Translate("DAILYLINE"),
                 [&](char k) { return k == 'B' ? std::to_string(best) : std::string(1, k); });
  Show(*this, text);
}

void DailyBestLine::Start() {
  const int best = DailyDive::active ? DailyDive::BestOf(DailyDive::day) : 0;
  const sw::Object* top = Manager::ladderTop.get();
  if (best <= 0 || !top) {
    object().SetActive(false);
    return;
  }
  // The daily dive starts from the first ladder: a height of 16 + 17 k metres is the ladder top
  // k segments up from where it stands now, before the first dive.
  const int segments = (best - 16) / 17;
  const sw::Vec3 at = object().position();
  object().SetPosition({at.x, top->position().y + float(segments) * Ladder::height, at.z});
}

void DailyResult::OnEnable() {
  if (!DailyDive::lastWasDaily) {
    object().SetActive(false);
    return;
  }
  if (sw::Object* other = replaces.get()) other->SetActive(false);
  const std::string key = DailyDive::lastBeat ? "DAILYBEAT" : "DAILYNOTBEAT";
  Show(*this, Fill(Translator::Translate(key), [&](char k) {
    // `day` is still the day the run began on, even when midnight passed during the dive.
    if (k == 'L') return DailyDive::Label(DailyDive::day);
    if (k == 'H') return std::to_string(DailyDive::lastHeight);
    if (k == 'B') return std::to_string(DailyDive::lastBestBefore);
    return std::string(1, k);
  }));
}

}  // namespace game
