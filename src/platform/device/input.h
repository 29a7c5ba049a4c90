// What the game reads of the player's input this frame. Positions are screen pixels of the game
// picture, origin bottom-left.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/device/input_state.h"

namespace sw {

struct InputStateData {
  InputFrame frame;
  std::vector<std::string> held;
  bool overUI = false;
  bool keyboardLast = false;
  bool operator==(const InputStateData&) const = default;
};

class Input {
 public:
  static bool GetPointerDown() { return s_.frame.pointerPressed; }  // pressed this frame
  static bool GetPointer() { return s_.frame.pointerHeld; }         // held down now
  static bool GetPointerUp() { return s_.frame.pointerReleased; }   // released this frame
  static Vec2 pointerPosition() { return s_.frame.pointerPos; }
  static bool GetKey(const std::string& name);      // held
  static bool GetKeyDown(const std::string& name);  // went down this frame
  static bool GetKeyUp(const std::string& name);    // went up this frame
  // Whether the player's last press was a key rather than the pointer (a finger, the mouse).
  static bool KeyboardInUse() { return s_.keyboardLast; }
  // The keys the game knows by name; every backend reports its keys by these names.
  static bool IsKeyName(const std::string& name) {
    for (const char* known :
         {"Space", "Return", "Up", "Down", "Left", "Right", "Escape", "P", "Tab", "Shift"})
      if (name == known) return true;
    return false;
  }
  // Whether the primary pointer is over an interface element that catches it (a button or an
  // image marked as a raycast target) — so a tap on a button does not also play.
  static bool IsPointerOverUI() { return s_.overUI; }

  // Engine side.
  static void BeginFrame(const InputFrame& f);
  static void SetOverUI(bool over) { s_.overUI = over; }
  static const InputFrame& frame() { return s_.frame; }

 private:
  using State = InputStateData;
  SW_STATIC(State, s_);
};

// The edges of the screen a phone keeps for itself (a notch or camera cut-out, the gesture bar,
// rounded corners), in picture pixels.
struct ScreenInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenInsets&) const = default;
};

class Screen {
 public:
  static int width() { return w_; }
  static int height() { return h_; }
  // The shape the game is laid out for, portrait 9:16. On a screen narrower than that (a tall
  // phone) the interface fits the width and the world shows the same width and more height; on
  // one as wide or wider, everything goes by the height, as it always did.
  static constexpr int kLayoutW = 9, kLayoutH = 16;
  static bool NarrowerThanLayout() {
    return static_cast<long long>(w_) * kLayoutH < static_cast<long long>(h_) * kLayoutW;
  }
  static void Set(int w, int h) {
    w_ = w;
    h_ = h;
  }
  // The edges a phone keeps for itself (ScreenInsets): the world is drawn under them, the
  // interface keeps out of them. None on the desktop.
  using Insets = ScreenInsets;
  static const Insets& insets() { return insets_; }
  static void SetInsets(Insets i) { insets_ = i; }
  // The picture less those edges (at least a pixel each way).
  static int safeWidth() { return std::max(1, w_ - insets_.left - insets_.right); }
  static int safeHeight() { return std::max(1, h_ - insets_.top - insets_.bottom); }

 private:
  static inline int w_ = 1080, h_ = 1920;
  SW_STATIC(Insets, insets_);  // set by the backend as the page turns
};

}  // namespace sw
