// The program as a whole: the game asks to quit (the confirmed back-key dialog); the backend's
// frame loop ends after the frame in which it was asked.
#pragma once

#include "platform/base/statics.h"

namespace sw {

class Application {
 public:
  static void Quit();  // traced as a "quit" line
  static bool quitRequested() { return quit_; }

 private:
  SW_STATIC(bool, quit_, false);
};

}  // namespace sw
