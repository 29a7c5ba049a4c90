// What the player sees of the daily board (run/board.h): the settings switch, the question asked
// once after the first daily dive, the standing on the game-over screen and today's top ten from
// home's daily button. Without a board (Board::Available() false) none of it shows, and the daily
// button plays the daily dive as it always did.
#pragma once

#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"
#include "run/board.h"

namespace sw {
class Button;
class Image;
class Object;
class RectTransform;
class Text;
}  // namespace sw

namespace game {

// "Diver 4821": a name ready to accept, its number drawn from the device's own randomness, never
// from the run's.
std::string ReadyMadeBoardName();

// The settings panel's "Daily board" switch. Without a board it stays hidden and the panel keeps
// its layout; with one, the panel's column of buttons closes up to make room for it.
class BoardSwitch : public sw::Component {
 public:
  std::vector<sw::Ref<sw::RectTransform>>
      column;                           // the panel's buttons top to bottom, it among them
  float top = 0, step = 0, height = 0;  // their places with it shown

  template <class S>
  static void Describe(S& s) {
    s.field("column", &BoardSwitch::column)
        .field("top", &BoardSwitch::top)
        .field("step", &BoardSwitch::step)
        .field("height", &BoardSwitch::height)
        .op("SwitchBoard", &BoardSwitch::SwitchBoard);
  }
  void Start() override;
  void SwitchBoard();

 private:
  void Show();
};

// On a label of the game-over screen: where the daily dive that just ended stands on the day's
// board ("#12 of 340 today", "sending…", "will be sent when online", or why the board refused it)
// while the board is on; empty otherwise.
class BoardStandingLine : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void Start() override;
  void Update() override;

  // A dive has ended and the game-over screen comes: once it is there (and with it the dive's
  // replay), a daily dive is sent when the board is on.
  static void DiveEnded();
  // The daily dive that just ended goes to the board, when it is on.
  static void SendEndedDive();
  SW_STATIC(bool, diveToSend, false);
  // The line for a standing ("" for none).
  static std::string TextOf(const BoardStanding& standing);
};

// The question asked once, on the game-over screen after the first daily dive with a board: put
// the daily dives on the day's board, and under which name.
class BoardQuestion : public sw::Component {
 public:
  sw::Ref<sw::Object> panel;
  sw::Ref<sw::Text> name;            // the name as typed
  sw::Ref<sw::RectTransform> field;  // where it is typed
  sw::Ref<sw::Text> problem;         // why a name cannot be used
  float delay = 0.8f;                // seconds after the screen comes in

  static constexpr size_t kLongestName = 16;

  template <class S>
  static void Describe(S& s) {
    s.field("panel", &BoardQuestion::panel)
        .field("name", &BoardQuestion::name)
        .field("field", &BoardQuestion::field)
        .field("problem", &BoardQuestion::problem)
        .field("delay", &BoardQuestion::delay)
        .op("Join", &BoardQuestion::Join)
        .op("NotNow", &BoardQuestion::NotNow)
        .op("EditName", &BoardQuestion::EditName);
  }
  void Start() override;
  void Update() override;
  void OnDisable() override;

  void Join();
  void NotNow();
  void EditName();
  bool IsOpen() const;
  // Whether the game-over screen of the dive that just ended asks.
  static bool Due();

 private:
  sw::Routine OpenAfter();
  void Open();
  void Close();
  void ShowName();
  std::string typed_;
  sw::Rect fieldShown_;  // where the field was last given to the text entry
};

// Home's daily button, with a board: today's top ten with the player's own line (below the ten when
// outside them), "Dive", and "race the best", which starts the daily dive with the day's best
// dive on the board as its ghost. Without a board the button plays the daily dive at once.
class DailyBoardPanel : public sw::Component {
 public:
  sw::Ref<sw::Object> panel;
  std::vector<sw::Ref<sw::Object>> rows;  // best first; each holds Rank, Name and Height labels
  sw::Ref<sw::Object> mine;               // the player's line when outside the ten
  sw::Ref<sw::Text> status;               // in place of the lines: waiting, unreachable, nobody yet
  sw::Ref<sw::Text> note;                 // under them: fetching the best dive, or why not
  sw::Ref<sw::Button> race;
  sw::Color lineColor{1, 1, 1, 1}, mineColor{1, 0.85f, 0.3f, 1};

  static constexpr int kShown = 10;
  enum class State { Closed, Asking, Shown, Unreachable, Fetching, NoGhost };

  template <class S>
  static void Describe(S& s) {
    s.field("panel", &DailyBoardPanel::panel)
        .field("rows", &DailyBoardPanel::rows)
        .field("mine", &DailyBoardPanel::mine)
        .field("status", &DailyBoardPanel::status)
        .field("note", &DailyBoardPanel::note)
        .field("race", &DailyBoardPanel::race)
        .field("lineColor", &DailyBoardPanel::lineColor)
        .field("mineColor", &DailyBoardPanel::mineColor)
        .op("OpenOrPlay", &DailyBoardPanel::OpenOrPlay)
        .op("Close", &DailyBoardPanel::Close)
        .op("Dive", &DailyBoardPanel::Dive)
        .op("RaceTheBest", &DailyBoardPanel::RaceTheBest);
  }
  void Start() override;
  void OpenOrPlay();
  void Close();
  void Dive();
  void RaceTheBest();
  State state() const { return state_; }

 private:
  void Fill(const BoardTop& top);
  void ShowLine(sw::Object* row, const BoardLine& line);
  static void Say(sw::Text* label, const std::string& key);
  void Play();
  State state_ = State::Closed;
  int ask_ = 0;  // answers to an earlier ask are not shown
  bool anyRun_ = false;
};

}  // namespace game
