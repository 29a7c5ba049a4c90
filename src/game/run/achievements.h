// Achievements: a dozen goals drawn from what the game counts. Each is earned once, kept in the
// saves under "badge" + its id (1 earned, 2 once its toast has shown), and never taken back.
//
// Goals that the saves alone decide (dives, diamonds, divers, days in a row) are looked at
// whenever the saves change, and again at every start: a kill between a counter's write and the
// badge's costs nothing, the next start earns it. Goals of one run (a height, no heart lost, the
// slow-motion birds) are earned in the frame they are met, the badge written before the toast
// says so.
#pragma once

#include <array>
#include <string>

namespace game {

struct Goal {
  const char* id;
  int target;  // the count, height or number of birds it asks for
};

// In the order the records screen shows them.
inline constexpr std::array<Goal, 12> kGoals{{
    {"FirstSplash", 1},
    {"Dives10", 10},
    {"Dives100", 100},
    {"Dives1000", 1000},
    {"Height100", 100},
    {"Height300", 300},
    {"Height500", 500},
    {"Untouched200", 200},
    {"Streak7", 7},
    {"AllDivers", 0},
    {"Diamonds1000", 1000},
    {"SlowMoBirds", 3},
}};

class Achievements {
 public:
  static bool Earned(const std::string& id);
  // Earns `id` if it is not yet: the badge is saved, then the log and trace say so; its toast is
  // owed from then on (the toast looks for badges earned and not yet toasted).
  static void Earn(const std::string& id);
  // Earns every goal that the saves now meet; `allDivers`: every diver is owned.
  static void CheckSaves(bool allDivers);
  // The days in a row with a daily dive up to the last one, as the saves keep it.
  static int DayStreak();
};

}  // namespace game
