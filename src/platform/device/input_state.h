// One frame of input as the backend saw it. Positions are screen pixels of the game's picture,
// origin bottom-left, x right, y up (the convention the game's touch code expects).
#pragma once

#include <string>
#include <vector>

#include "platform/base/math.h"

namespace sw {

struct KeyEvent {
  std::string name;  // "Space", "Left", "Right", "Escape", "Return", ...
  bool down = true;  // false: released
  bool operator==(const KeyEvent&) const = default;
};

struct InputFrame {
  // Primary pointer (mouse left button or the first touch) transitions seen since last frame.
  bool pointerPressed = false;   // went down this frame
  bool pointerReleased = false;  // went up this frame
  bool pointerHeld = false;      // down at the end of this frame
  Vec2 pointerPos;               // last known position
  std::vector<KeyEvent> keys;    // key transitions this frame, in order
  bool quitRequested = false;    // window closed
  bool focusLost = false;        // the window lost focus this frame
  bool operator==(const InputFrame&) const = default;
};

}  // namespace sw
