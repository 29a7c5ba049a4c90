// The counters the game keeps in the saves (diamonds, dives, deaths, metres, progress) only ever
// count up from 0 in play. Read and written through here, none of them wraps or goes below 0,
// and a value that only an outside edit could have saved is brought into range and said once.
#pragma once

#include <climits>
#include <initializer_list>
#include <string>
#include <utility>

namespace game::save {

// The most ladder segments a run is built with: far beyond any climb (340 km). A saved tower this
// tall loads in a few milliseconds and plays in the memory of a short one (what is far is kept as
// records); much higher, single-precision places grow too coarse for the top of the tower (the
// joins of its segments show, motion and labels step by whole pixels) and the records alone pass
// the memory a run may take.
inline constexpr int kMaxProgress = 20000;

// `value` brought into [0, max]; a value outside is logged once a session as `what`'s.
int Clamped(const std::string& what, long long value, int max = INT_MAX);

// A counter as saved, brought into [0, max].
int ReadCount(const std::string& key, int max = INT_MAX);

// Adds `delta` to a counter, stopping at 0 and at `max`.
void AddCount(const std::string& key, long long delta, int max = INT_MAX);

// Several counters changed in one write, so that they never drift apart.
void AddCounts(std::initializer_list<std::pair<std::string, long long>> deltas);

}  // namespace game::save
