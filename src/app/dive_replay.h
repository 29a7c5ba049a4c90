// The day's dive as the board sees it. Every daily dive begun on the menus starts from a fresh
// program (DailyDive::TakeFreshStart): the world, the clocks, the random source and every
// program value are put back to their start, the saves stay as they are, and the dive is
// recorded in memory from its first step to its game over, a replay the board plays to the same
// end. And the other way: a replay the board serves played here, headless, to its diver's path,
// the ghost a player races.
#pragma once

#include <functional>
#include <string>

#include "options.h"
#include "replay.h"

namespace seaward {

class DailyDives {
 public:
  // The program's setup, before its first scene: fresh starts on, the board's hooks in place.
  // `session` is how the program runs (language, overrides); `host` the host a run talks to.
  // With `record` false no dive is kept (a replay being played: its dives were recorded when it
  // was).
  static void Install(const Options& session, const std::string& host, bool record);
  // Just before the program's first scene is loaded: a daily dive that starts with the program
  // (--scene GAMEPLAY --daily) is recorded from there.
  static void ProgramStarts(const Options& session);
  // After each step of the game, whichever loop plays it: the dive's recording takes the step's
  // input, it ends with the dive, and a fresh start the game asked for is made. True when one
  // was made (the world is a new one; the loop's hooks in it are kept).
  static bool AfterStep(const FrameInput& in);
  // The replay of the last daily dive that reached its game over ("" before one, or after a
  // daily dive left for home).
  static std::string EndedDiveReplay();
  // How many dives have ended with a replay so far (a loop that shows it sees a new one).
  static unsigned EndedDives();
};

// What a run of the game takes from the saves before its first step: the sound switch's volume.
void TakeSavedSettings();

// The longest replay played for a ghost: half an hour of game, as the board plays.
constexpr long long kMostGhostFrames = 30LL * 60 * 60;

// Checks a replay is a daily dive of this build and plays it headless to its diver's path
// (DailyGhost's kept form). False with `why` for a damaged replay, another build's, one with
// changed game values, one that is no daily dive, is longer than kMostGhostFrames or ends
// before the dive does. The program's live state is set aside meanwhile; on the desktop the
// replay plays in a process of its own, in the page in this one (the scene on screen is then
// loaded again). The player's saves are never touched.
bool GhostOfReplay(const std::string& replay, std::string& ghost, std::string& why);

// The same in this process (the page has no other): the live program is set aside, the replay
// played, and the program started again with the player's store (untouched), the device and the
// scene that was on screen, loaded afresh. `reinstall` puts back what the program's loop set up
// around the game (its host, its sound output). Call it between frames, never inside one.
bool GhostOfReplayInPlace(const std::string& replay, std::string& ghost, std::string& why,
                          const std::function<void()>& reinstall);

// A replay played in this process on an empty program that is left behind (what both ways do).
bool PlayGhostHere(const Replay& r, std::string& ghost, std::string& why);

// The checks of a replay given for a ghost, before anything is played.
bool ReadGhostReplay(const std::string& text, Replay& r, std::string& why);

}  // namespace seaward
