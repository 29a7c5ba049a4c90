// Input scripts of headless runs: one event a line, "#" starts a comment.
//   FRAME down X Y | FRAME up | FRAME tap X Y | FRAME key NAME down|up | FRAME click PATH
//   FRAME host GetAndroidMsg TEXT | FRAME host CustomReward TEXT
//   FRAME focus lost|back | FRAME page hidden|shown (the window's focus, the page's visibility)
//   FRAME page sideways|upright (the page's cover over a phone held sideways, and gone again)
//   FRAME touch NAME (a template made on the character, or the character put on object NAME)
//   FRAME hearts N (the hearts left, 0 to 3, if fewer than now)
// X and Y are screen pixels of the game picture, origin bottom-left.
#pragma once

#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace seaward {

struct ScriptEvent {
  enum Kind { Down, Up, Key, Click, Host, Focus, Moment } kind;
  float x = 0, y = 0;
  std::string name;  // key name, object path or host operation
  bool down = true;  // key down; focus lost
  std::string text;  // host message; a moment ("touch powerup")
};

struct InputScript {
  std::map<long long, std::vector<ScriptEvent>> byFrame;
  long long lastFrame = 0;
  // A script file whose lines come in frame order is read as the run reaches them (see
  // OpenInputScript): then byFrame holds only the events read ahead.
  std::shared_ptr<std::istream> stream;
  long long readUpTo = 0;  // the frame of the last line read from the stream
  // The events of `frame`, or null; frames are asked for in increasing order.
  const std::vector<ScriptEvent>* EventsAt(long long frame);
};

// False with "FILE:LINE: what is wrong" in `error`.
bool ParseInputScript(const std::string& text, const std::string& fileName, InputScript& out,
                      std::string* error);

// Checks the whole file line by line, without keeping it, then reads its events as the run needs
// them; a pipe or a script out of frame order is read whole. False with "FILE:LINE: what" (or
// "cannot read the input script FILE") in `error`.
bool OpenInputScript(const std::string& path, InputScript& out, std::string* error);

}  // namespace seaward
