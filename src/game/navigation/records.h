// The records screen: what the saves hold, in figures (best height, the day's best and streak,
// dives, hearts, metres, diamonds, games and time), and the achievements, earned and not yet,
// on a second page. Numbers are written for the language: digits grouped, units in its words.
#pragma once

#include <string>
#include <vector>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace sw {
class Image;
class Text;
}  // namespace sw

namespace game {

class RecordsBoard : public sw::Component {
 public:
  // The figures' values, in this order: best height, today's daily best, day streak, successful
  // dives, hearts lost, metres dived, diamonds gathered, games played, time played.
  std::vector<sw::Ref<sw::Text>> values;
  sw::Ref<sw::Object> figuresPage, badgesPage;
  sw::Ref<sw::Image> figuresTab, badgesTab;  // the open page's tab is the bright one
  // One per goal, in the goals' order.
  std::vector<sw::Ref<sw::Image>> badgeImages;
  std::vector<sw::Ref<sw::Text>> badgeNames, badgeGoals;
  sw::Ref<sw::Text> summary;  // "5 of 12 earned"

  // The page shown last, kept while the program runs.
  SW_STATIC(bool, onBadges, false);

  template <class S>
  static void Describe(S& s) {
    s.field("values", &RecordsBoard::values)
        .field("figuresPage", &RecordsBoard::figuresPage)
        .field("badgesPage", &RecordsBoard::badgesPage)
        .field("figuresTab", &RecordsBoard::figuresTab)
        .field("badgesTab", &RecordsBoard::badgesTab)
        .field("badgeImages", &RecordsBoard::badgeImages)
        .field("badgeNames", &RecordsBoard::badgeNames)
        .field("badgeGoals", &RecordsBoard::badgeGoals)
        .field("summary", &RecordsBoard::summary)
        .op("ShowFigures", &RecordsBoard::ShowFigures)
        .op("ShowBadges", &RecordsBoard::ShowBadges);
  }
  void Start() override;
  void LateUpdate() override;
  void ShowFigures();
  void ShowBadges();

  // The figures as the screen writes them, in the order of `values`.
  static std::vector<std::string> Figures();
  // 1234567 -> "1,234,567" (the language's grouping mark).
  static std::string Grouped(long long n);
  // A count in a unit's words: Unit("UNIT_M", 1234) -> "1,234 m".
  static std::string Unit(const std::string& key, long long n);
  // Seconds as the language says a stretch of time: "42 s", "17 min", "3 h 05 min".
  static std::string Duration(long long seconds);

 private:
  void Fill();
  void Show(bool badges);
  unsigned long long filledAt_ = ~0ull;
};

}  // namespace game
