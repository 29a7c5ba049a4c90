// Typing a line of text (a name for the daily board). The game starts it with the text so far and
// the place of its field on the screen, reads the text each frame while it shows the field, and
// stops it. A backend feeds it: the desktop window from the keyboard (its text events), the page
// from a field of its own laid over the picture, so that a tap on it brings up a phone's keyboard.
// What is typed changes what a menu shows and never a run.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/base/math.h"
#include "platform/base/statics.h"

namespace sw {

class TextEntry {
 public:
  // `where`: the field in picture pixels, origin bottom-left, y up. At most `maxChars`
  // characters are kept (a character is a code point).
  static void Start(const std::string& text, size_t maxChars, Rect where);
  static void Stop();
  static bool Active() { return active_; }
  static const std::string& Text() { return text_; }
  // Whether Return (a phone keyboard's Done) was pressed in the field since the last call.
  static bool TakeEntered();

  // What the backends call.
  static void Type(const std::string& utf8);  // characters added at the end
  static void Erase();                        // the last character taken away
  static void Replace(const std::string& text);
  static void Enter();

  // A backend that shows a field of its own (the page): told where and with what text when entry
  // starts, and when it stops. Without one, the window's keyboard events type.
  struct Field {
    std::function<void(const std::string& text, Rect where)> show;
    std::function<void()> hide;
  };
  static void SetField(Field field);
  static bool HasField();

 private:
  SW_STATIC(bool, active_, false);
  SW_STATIC(bool, entered_, false);
  SW_STATIC(std::string, text_);
  SW_STATIC(size_t, maxChars_, 0);
};

}  // namespace sw
