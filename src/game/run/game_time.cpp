/*
 * Keeps the run's pace and a bit mask of stops, and turns them into one time scale. Every state
 * change ends in Apply, which recomputes the scale from scratch, so stops may be released in any
 * order.
 */
#include "run/game_time.h"

#include "platform/time/time.h"

namespace game {

namespace {
// The stops a run holds for itself; the window's focus, the page and the cover are the device's.
constexpr uint8_t kRunStops =
    uint8_t((1u << unsigned(Stop::PausePanel)) | (1u << unsigned(Stop::ExitDialog)) |
            (1u << unsigned(Stop::Countdown)));
}  // namespace

int GameTime::BeginRun() {
  inRun = true;
  pace_ = Pace::Normal;
  slow = false;
  stops = uint8_t(stops & ~kRunStops);
  Apply();
  return ++runs;
}

void GameTime::EndRun(int run) {
  if (run != runs) return;
  inRun = false;
  pace_ = Pace::Normal;
  slow = false;
  stops = uint8_t(stops & ~kRunStops);
  Apply();
}

void GameTime::SetPace(Pace p) {
  pace_ = p;
  Apply();
}

void GameTime::SlowMotion(float scale) {
  slow = true;
  slowScale = scale;
  Apply();
}

void GameTime::SlowMotionEnded() {
  slow = false;
  Apply();
}

void GameTime::Hold(Stop s, bool held) {
  // One bit per stop, not a count: holding the same stop twice is undone by one release.
  stops = held ? uint8_t(stops | Bit(s)) : uint8_t(stops & ~Bit(s));
  Apply();
}

bool GameTime::Stopped() { return inRun && stops != 0; }

float GameTime::PaceScale() {
  if (!inRun) return 1;
  // Tested before slow, so a slow motion cannot restart time during the offer.
  if (pace_ != Pace::Normal) return 0;
  return slow ? slowScale : 1.0f;
}

float GameTime::Scale() { return Stopped() ? 0.0f : PaceScale(); }

void GameTime::Apply() { sw::Time::SetTimeScale(Scale()); }

}  // namespace game
