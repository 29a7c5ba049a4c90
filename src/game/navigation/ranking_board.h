// The ranking: the player's ten best runs, each with its height and the day it was dived, kept
// in the settings store under "ranking" and shown on a panel of the home and game-over screens.
// The stored text is one "HEIGHT DATE" pair per run, best first, joined by ";"; entries that do
// not read as such are left out, so a damaged value costs those entries and nothing else.
#pragma once

#include <string>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace sw {
class Text;
}

namespace game {

class RankingBoard : public sw::Component {
 public:
  sw::Ref<sw::Object> panel;             // shown by Open, hidden by Close
  std::vector<sw::Ref<sw::Text>> rows;   // "1.  152M", best first
  std::vector<sw::Ref<sw::Text>> dates;  // the day beside each row
  sw::Ref<sw::Text> empty;               // shown while no run has been kept

  static constexpr size_t kKept = 10;

  struct Run {
    int height = 0;
    std::string date;
    bool operator==(const Run&) const = default;
  };

  template <class S>
  static void Describe(S& s) {
    s.field("panel", &RankingBoard::panel)
        .field("rows", &RankingBoard::rows)
        .field("dates", &RankingBoard::dates)
        .field("empty", &RankingBoard::empty)
        .op("Open", &RankingBoard::Open)
        .op("Close", &RankingBoard::Close);
  }
  void Start() override;
  void Open();
  void Close();
  bool IsOpen() const;

  static std::vector<Run> Parse(const std::string& stored);
  static std::string Format(const std::vector<Run>& runs);
  // The kept runs, best first.
  static std::vector<Run> Kept();
  // Enters a run; it stays only if it is among the ten best (a tie goes after the older run).
  static void Record(int height, const std::string& date);
  // Enters the run that has just ended, dated by the device: called once, as the dive's scene
  // gives way to the game-over screen (that screen can be left and shown again, the run stays one).
  static void RunEnded();

 private:
  void Fill();
};

}  // namespace game
