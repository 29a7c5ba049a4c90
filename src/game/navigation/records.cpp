/*
 * Writes the saved figures and the state of each achievement onto a screen of two pages. Fill
 * renews the texts and badges of both pages, whichever is showing, while Show only switches pages
 * and tabs. Start does both; after that LateUpdate fills again when the store's revision differs
 * from the one noted at the last fill. Numbers pass through Grouped, Unit and Duration, which take
 * their marks and patterns from the translator.
 */
#include "navigation/records.h"

#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/save/prefs.h"
#include "platform/scene/resources.h"
#include "run/achievements.h"
#include "run/counters.h"
#include "run/daily_dive.h"
#include "run/save_keys.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(RecordsBoard);

namespace {

// Fills {0}, {1} and so on with the arguments by position: "{0} h {1} min" with "3" and "05" gives
// "3 h 05 min". Only the first place of each mark is filled, and an argument whose mark is absent
// is dropped.
std::string Put(std::string pattern, const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string mark = "{" + std::to_string(i) + "}";
    if (const size_t at = pattern.find(mark); at != std::string::npos)
      pattern.replace(at, mark.size(), args[i]);
  }
  return pattern;
}

constexpr sw::Color kLit{1, 1, 1, 1};
constexpr sw::Color kDim{0.55f, 0.6f, 0.68f, 0.45f};  // a badge not yet earned
constexpr sw::Color kInk{0.114f, 0.169f, 0.31f, 1};
constexpr sw::Color kInkDim{0.114f, 0.169f, 0.31f, 0.5f};

}  // namespace

std::string RecordsBoard::Grouped(long long n) {
  const std::string mark = Translator::Translate("NUMGROUP");
  const std::string digits = std::to_string(n < 0 ? 0 : n);  // counts: never below 0
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A mark goes in wherever the digits still to come are a multiple of three: 1234567 has seven,
    // so before index 1 (six left) and index 4 (three left). The test on i keeps 123 from starting
    // with a mark.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += mark;
    out += digits[i];
  }
  return out;
}

std::string RecordsBoard::Unit(const std::string& key, long long n) {
  return Put(Translator::Translate(key), {Grouped(n)});
}

std::string RecordsBoard::Duration(long long s) {
  // Each step rounds down: 59 stays in seconds, 60 is 1 minute and 3599 is 59 minutes.
  if (s < 60) return Unit("UNIT_S", s < 0 ? 0 : s);
  if (s < 3600) return Unit("UNIT_MIN", s / 60);
  // 11100 seconds are 185 minutes, so 5 are left beside 3 hours and are padded to "05".
  const long long minutes = (s / 60) % 60;
  return Put(Translator::Translate("UNIT_HM"),
             {Grouped(s / 3600), (minutes < 10 ? "0" : "") + std::to_string(minutes)});
}

std::vector<std::string> RecordsBoard::Figures() {
  auto count = [](const char* key) { return (long long)save::ReadCount(key); };
  const long long streak = DailyDive::Streak();  // 0 once a day has been missed
  // Fill pairs these with `values` by index alone, so a figure added or moved here needs the same
  // change in the scene's list.
  return {
      Unit("UNIT_M", count(save::kHighMeter)),
      Unit("UNIT_M", DailyDive::BestToday()),
      Unit(streak == 1 ? "UNIT_DAY" : "UNIT_DAYS", streak),
      Grouped(count(save::kAchievement)),
      Grouped(count(save::kDiveDieNum)),
      Unit("UNIT_M", count(save::kSumMeter)),
      Grouped(count(save::kGatherDiamonds)),
      Grouped(count(save::kGamesPlayed)),
      Duration(count(save::kPlaySeconds)),
  };
}

void RecordsBoard::Start() {
  Fill();
  Show(onBadges);
}

// A badge earned while the screen shows (its toast passing over it) lights up at once.
void RecordsBoard::LateUpdate() {
  if (sw::Prefs::Revision() != filledAt_) Fill();
}

void RecordsBoard::ShowFigures() { Show(false); }
void RecordsBoard::ShowBadges() { Show(true); }

void RecordsBoard::Show(bool badges) {
  onBadges = badges;
  if (figuresPage) figuresPage->SetActive(!badges);
  if (badgesPage) badgesPage->SetActive(badges);
  std::string err;
  auto bright = sw::Resources::LoadSprite("UI/button", &err);
  auto quiet = sw::Resources::LoadSprite("UI/button-blue", &err);
  if (figuresTab) figuresTab->sprite = badges ? quiet : bright;
  if (badgesTab) badgesTab->sprite = badges ? bright : quiet;
}

void RecordsBoard::Fill() {
  // Noted before anything is read, so a save that changes during the fill still differs at the
  // next LateUpdate and brings another fill.
  filledAt_ = sw::Prefs::Revision();
  const std::vector<std::string> figures = Figures();
  for (size_t i = 0; i < values.size() && i < figures.size(); ++i)
    if (sw::Text* t = values[i].get()) t->text = figures[i];
  int earned = 0;
  for (size_t i = 0; i < kGoals.size(); ++i) {
    const std::string id = kGoals[i].id;
    const bool has = Achievements::Earned(id);
    // Counted for each goal, even one without widgets in the scene, so the summary does not depend
    // on how many badges are laid out.
    earned += has;
    if (i < badgeImages.size())
      if (sw::Image* image = badgeImages[i].get()) {
        std::string err;
        // Loaded only while the image has no sprite; later fills just change its colour.
        if (!image->sprite) image->sprite = sw::Resources::LoadSprite("Badges/" + id, &err);
        image->color = has ? kLit : kDim;
      }
    if (i < badgeNames.size())
      if (sw::Text* t = badgeNames[i].get()) {
        t->text = Translator::Translate("BADGE_" + id);
        t->color = has ? kInk : kInkDim;
      }
    if (i < badgeGoals.size())
      if (sw::Text* t = badgeGoals[i].get()) {
        t->text = Translator::Translate("GOAL_" + id);
        t->color = has ? kInk : kInkDim;
      }
  }
  if (sw::Text* s = summary.get())
    s->text = Put(Translator::Translate("BADGECOUNT"),
                  {std::to_string(earned), std::to_string(kGoals.size())});
}

}  // namespace game
