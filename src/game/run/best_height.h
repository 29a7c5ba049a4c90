// The player's best: the best height on the home and game-over screens, and the "new best"
// moment of a game-over screen reached by a run that beat it.
#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"

namespace game {

// On a text label: the localised "BEST" words followed by the saved "HighMeter" and "M".
// Shows nothing before the first finished run.
class BestHeight : public sw::Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void OnEnable() override;
  void Refresh();
};

// On the game-over screen: `badge` pops in with `sound` when the run just ended beat the best.
class NewBest : public sw::Component {
 public:
  sw::Ref<sw::Object> badge;
  std::shared_ptr<sw::AudioClip> sound;
  float delay = 0.6f;  // seconds of real time, once the screen has come in

  // Set when a run stores a new best, cleared when a run starts and once the moment has shown.
  SW_STATIC(bool, beaten, false);

  template <class S>
  static void Describe(S& s) {
    s.field("badge", &NewBest::badge)
        .field("sound", &NewBest::sound)
        .field("delay", &NewBest::delay);
  }
  void Start() override;

 private:
  sw::Routine Show();
};

}  // namespace game
