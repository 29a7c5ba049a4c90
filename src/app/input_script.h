// Input scripts of headless runs: one event a line, "#" starts a comment.
//   FRAME down X Y | FRAME up | FRAME tap X Y | FRAME key NAME down|up | FRAME click PATH
//   FRAME host GetAndroidMsg TEXT | FRAME host CustomReward TEXT
// X and Y are screen pixels of the game picture, origin bottom-left.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace seaward {

struct ScriptEvent {
  enum Kind { Down, Up, Key, Click, Host } kind;
  float x = 0, y = 0;
  std::string name;  // key name, object path or host operation
  bool down = true;  // key
  std::string text;  // host message
};

struct InputScript {
  std::map<long long, std::vector<ScriptEvent>> byFrame;
  long long lastFrame = 0;
};

// False with "FILE:LINE: what is wrong" in `error`.
bool ParseInputScript(const std::string& text, const std::string& fileName, InputScript& out,
                      std::string* error);

}  // namespace seaward
