// `seaward bot`: players that play runs headless through the same input as a person — press,
// hold, release, taps on a screen half — and see only what a person sees on the screen: where
// the character, the birds, the bomb and the diving bird are. One JSON line a run on stdout.
//
//   seaward bot [--policy novice|skilled] [--runs N] [--seed S] [--jobs J] [--set Comp.field=V]
//               [--frames BUDGET]
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace seaward {

struct BotOptions {
  std::string policy = "novice";
  int runs = 10;
  unsigned long long seed = 1;
  int jobs = 0;  // 0: every core; never more workers than cores, nor than runs
  std::vector<std::string> sets;
  std::string daily;                            // "YYYY-MM-DD": every run dives that day's tower
  int screenWidth = 1080, screenHeight = 1920;  // the picture the runs are played on
  // A run that has not ended after this many frames is stopped and reported as such.
  long long frameBudget = 60LL * 60 * 15;
};

// False with `error` on bad arguments.
bool ParseBotOptions(const std::vector<std::string>& args, BotOptions& out, std::string* error);

// How many worker processes play the runs.
int BotWorkers(const BotOptions& o);

// Plays the runs; returns the exit status (2: bad arguments or data).
int RunBot(const std::vector<std::string>& args, const std::string& executable, std::ostream& out,
           std::ostream& err);

// One run, as its JSON line (without the newline). False with `error` when the game cannot start.
bool PlayBotRun(const BotOptions& o, unsigned long long seed, const std::string& executable,
                std::string* line, std::string* error);

}  // namespace seaward
