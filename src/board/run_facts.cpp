// The game's side of a verification: what its daily dive ended with.
#include "game/run/daily_dive.h"
#include "verifier.h"

namespace board {

RunFacts LastRunFacts() {
  RunFacts f;
  if (!game::DailyDive::lastWasDaily) return f;
  f.day = game::DailyDive::day;
  f.height = game::DailyDive::lastHeight;
  f.ended = true;
  return f;
}

}  // namespace board
