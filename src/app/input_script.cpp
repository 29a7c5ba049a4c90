#include "input_script.h"

#include <cstdlib>
#include <sstream>

#include "platform/device/input.h"

namespace seaward {

namespace {
bool Number(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return *end == 0;
}
}  // namespace

bool ParseInputScript(const std::string& text, const std::string& file, InputScript& out,
                      std::string* err) {
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    *err = file + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (size_t hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
    std::istringstream ls(line);
    std::string frameText, verb;
    if (!(ls >> frameText)) continue;
    double fnum;
    if (!Number(frameText, fnum) || fnum < 1 || fnum != (long long)fnum || fnum > 1e8)
      return fail("expected a frame number (1 or more), got \"" + frameText + "\"");
    long long frame = (long long)fnum;
    if (!(ls >> verb)) return fail("expected an event after the frame number");
    ScriptEvent e{};
    std::string a, b;
    if (verb == "down" || verb == "tap") {
      double x, y;
      if (!(ls >> a >> b) || !Number(a, x) || !Number(b, y))
        return fail(verb + " needs X and Y screen pixels");
      e.kind = ScriptEvent::Down;
      e.x = float(x), e.y = float(y);
      out.byFrame[frame].push_back(e);
      if (verb == "tap") {
        ScriptEvent up{};
        up.kind = ScriptEvent::Up;
        up.x = e.x, up.y = e.y;
        out.byFrame[frame + 1].push_back(up);
        frame += 1;
      }
    } else if (verb == "up") {
      e.kind = ScriptEvent::Up;
      out.byFrame[frame].push_back(e);
    } else if (verb == "key") {
      if (!(ls >> a >> b) || (b != "down" && b != "up"))
        return fail("key needs a NAME and down or up");
      if (!sw::Input::IsKeyName(a))
        return fail("unknown key \"" + a +
                    "\" (keys: Space, Return, Up, Down, Left, Right, Escape, P)");
      e.kind = ScriptEvent::Key;
      e.name = a;
      e.down = b == "down";
      out.byFrame[frame].push_back(e);
    } else if (verb == "click") {
      if (!(ls >> a)) return fail("click needs an object path");
      e.kind = ScriptEvent::Click;
      e.name = a;
      out.byFrame[frame].push_back(e);
    } else if (verb == "host") {
      if (!(ls >> a) || (a != "GetAndroidMsg" && a != "CustomReward"))
        return fail("host needs GetAndroidMsg or CustomReward");
      e.kind = ScriptEvent::Host;
      e.name = a;
      std::string rest;
      std::getline(ls, rest);
      size_t s = rest.find_first_not_of(" \t");
      e.text = s == std::string::npos ? "" : rest.substr(s);
      while (!e.text.empty() && (e.text.back() == '\r' || e.text.back() == ' ')) e.text.pop_back();
      out.byFrame[frame].push_back(e);
    } else {
      return fail("unknown event \"" + verb + "\"");
    }
    std::string extra;
    if (verb != "host" && (ls >> extra)) return fail("unexpected \"" + extra + "\"");
    if (frame > out.lastFrame) out.lastFrame = frame;
  }
  return true;
}

}  // namespace seaward
