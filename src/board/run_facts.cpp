// The game's side of a verification: what its daily dive ended with.
#include "game/run/daily_dive.h"
#include "verifier.h"

namespace board {

RunFacts LastRunFacts() {
  RunFacts f;
  f.ended = false;
  return f;
}

}  // namespace board
