// The daily board: where this player's daily dives stand among everyone's dives of that day.
// The board is a service (`seaward board`) that plays every submitted dive again before it
// counts it, so what the game sends is the dive's replay, not its height.
//
// Everything here answers on the game's own thread: a request's answer is delivered by Poll,
// which the game calls once a frame, so no part of the game ever waits on the network. Nothing
// the board answers changes a run: only what the menus and the game-over screen show.
//
// The player's id, token, name and waiting submissions are kept under the "board." saves and
// never written into a replay (a replay of a top run is served to everyone) or the trace.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace game {

struct BoardLine {
  int rank = 0;  // 1 is the day's best; 0: no line
  std::string name;
  int height = 0;  // metres
  bool mine = false;
};

struct BoardTop {
  bool ok = false;
  std::string error;            // what went wrong, for the player ("the board can't be reached")
  std::vector<BoardLine> runs;  // best first
  BoardLine mine;               // the player's own line (rank 0 when they have none today)
  int players = 0;              // how many dived the day
};

struct BoardStanding {
  enum class State { None, Queued, Sending, Accepted, Refused };
  State state = State::None;
  int rank = 0, of = 0, height = 0;  // when accepted: "#rank of `of` today"
  int best = 0;                      // when accepted: the player's best of the day (the rank's)
  std::string reason;                // when refused: the board's reason
};

class Board {
 public:
  // A board to talk to was given (--board URL on the desktop, ?board=URL or the build's setting
  // in the page). Without one, nothing about the board is shown anywhere.
  static bool Available();
  static void SetAddress(const std::string& url);  // the program's setup; "" for none
  static const std::string& Address();

  // The player's "Daily board" setting: off until the player turns it on.
  static bool On();
  static void SetOn(bool on);
  // The player has been asked (once, after their first daily dive) whether to join.
  static bool Asked();
  static void SetAsked();
  // The name shown on the board: 1–16 letters (any script), digits, space, - _ .
  static std::string Name();
  static bool ValidName(const std::string& name);
  static bool SetName(const std::string& name);  // false (and nothing kept) for an invalid one

  // A daily dive of `day` ended (game over) with the board on: its replay is kept in the saves
  // and sent; one that cannot be sent now is sent again by a later Poll.
  static void SubmitEndedDive(const std::string& day);
  // This player's standing for the day as last heard.
  static BoardStanding Standing(const std::string& day);
  // Asks for the day's top `limit` and the player's own line; `done` runs in a later Poll.
  static void FetchTop(const std::string& day, int limit,
                       std::function<void(const BoardTop&)> done);
  // Asks for the replay of the day's run at `rank` and makes it a ghost path (DailyGhost's
  // kept form); done(ok, ghost, why) runs in a later Poll.
  static void FetchGhost(
      const std::string& day, int rank,
      std::function<void(bool ok, const std::string& ghost, const std::string& why)> done);

  // Once a frame: delivers finished requests, sends what waits.
  static void Poll();

  // A submission that got no answer (or a busy board's) is sent again after `first` seconds,
  // then twice as long each time up to `most` (2 s and 5 min unless set).
  static void SetRetry(double firstSeconds, double mostSeconds);
  // Forgets the requests in flight and the submissions due (a fresh start for a test); the
  // saves, the address and the retry times stay.
  static void Forget();

  // What the program provides (the replay machinery lives above the game):
  struct Hooks {
    // The replay of the daily dive that just ended, as --record writes it; "" when none.
    std::function<std::string()> endedDiveReplay;
    // Plays a replay headless and returns its dive's path in DailyGhost's kept form.
    std::function<bool(const std::string& replay, std::string& ghost, std::string& why)>
        ghostOfReplay;
  };
  static Hooks& hooks();

  // A board that answers at once, for tests of what the player sees: while one is set, nothing
  // goes to the network; FetchTop and FetchGhost are answered from it at the first Poll after
  // `held` is false, Standing reads `standing`, and SubmitEndedDive notes the day.
  struct Fake {
    bool held = false;  // requests wait (a board that is slow to answer)
    BoardTop top;
    bool ghostOk = false;
    std::string ghost, why;
    BoardStanding standing;
    std::vector<std::string> submitted;  // the days SubmitEndedDive was called for
  };
  static void SetFake(Fake* fake);  // null: the real board again
};

}  // namespace game
