// The presses that stop and resume a run, each with one meaning in every state of it:
//  - the pause button, Escape and P show the pause panel and stop the run, from play, from the
//    drop-in onto the ladder (the stop then holds until Resume, whenever the diver lands) and
//    from the resume countdown (called off: the panel comes back). They do nothing while the
//    panel is up, over the continue offer or the exit dialog (each is already a stop with its own
//    answers, which the pause panel would only hide), and once the run is over or left;
//  - Resume takes the panel away and runs the 3-2-1 in real time; at its end the run goes on at
//    its own pace. While the game is out of sight (no focus, hidden page, the sideways cover) a
//    Resume does nothing: nothing could have been pressed.
// The host hears "PauseGame" each time the panel comes up and "ContinueGame" at each Resume.
#pragma once

#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace sw {
class Button;
}

namespace game {

// On the run's manager: Escape or P presses the pause button (when it is on screen), and the
// button's press comes here (`Pause`), so a key and a finger do the same.
class PauseKey : public sw::Component {
 public:
  sw::Ref<sw::Button> pauseButton;
  template <class S>
  static void Describe(S& s) {
    s.field("pauseButton", &PauseKey::pauseButton)
        .op("Pause", &PauseKey::Pause)
        .op("EndRun", &PauseKey::EndRun);
  }
  void Update() override;
  void Pause();
  // The run ends here (its continue declined): what is left of the dive stays where it is while
  // the screen leaves, so no heart, jump or splash comes after it.
  void EndRun();
};

// True when the press stopped the run on the pause panel.
bool PressPause();
void PressResume();
// The countdown of a resume has run out: the run goes on.
void CountdownEnded();

}  // namespace game
