// A line the player must read once, whatever screen is up: drawn across the top of the picture,
// over everything, for a few seconds (the saves cannot be kept, a page that plays on a scratch
// copy of them). The console gets its own line from whoever says it.
#pragma once

#include <string>

#include "platform/base/statics.h"
#include "platform/render/draw_list.h"

namespace sw {

class Notice {
 public:
  // Shows the localized text `key` (`fallback` where the texts have none) for the next `frames`
  // drawn frames (six seconds at 60 a second), in place of any notice still showing. Looked up
  // when drawn, so it is in the language the scene set. Said in the trace too, by its key.
  static void Say(const std::string& key, const std::string& fallback, int frames = 360);
  static std::string text();
  static bool showing() { return framesLeft_ > 0; }
  // Called by BuildDrawList, last: the band and its text, and one frame fewer to go.
  static void Draw(DrawList& out);

 private:
  SW_STATIC(std::string, key_);
  SW_STATIC(std::string, fallback_);
  SW_STATIC(int, framesLeft_, 0);
};

}  // namespace sw
