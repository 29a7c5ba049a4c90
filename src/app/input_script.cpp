#include "input_script.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/device/input.h"

namespace seaward {

namespace {

bool Number(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return *end == 0 && std::isfinite(v);
}

// Screen pixels far outside any screen are a slip, and beyond float they cannot be held at all.
bool Pixel(const std::string& s, float& v) {
  double d;
  if (!Number(s, d) || d < -1e6 || d > 1e6) return false;
  v = float(d);
  return true;
}

// One line of a script. `frame` is the line's own frame (0 for a blank or comment line); its
// events go to `out` with their frames (a tap's release is on the next frame).
bool ParseLine(std::string line, long long& frame,
               std::vector<std::pair<long long, ScriptEvent>>& out, std::string* why) {
  frame = 0;
  auto fail = [why](const std::string& what) { return *why = what, false; };
  if (size_t hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
  std::istringstream ls(line);
  std::string frameText, verb;
  if (!(ls >> frameText)) return true;
  double fnum;
  if (!Number(frameText, fnum) || !(fnum >= 1 && fnum <= 1e8) || fnum != std::floor(fnum))
    return fail("expected a frame number (1 or more), got \"" + frameText + "\"");
  frame = (long long)fnum;
  if (!(ls >> verb)) return fail("expected an event after the frame number");
  ScriptEvent e{};
  std::string a, b;
  if (verb == "down" || verb == "tap") {
    if (!(ls >> a >> b) || !Pixel(a, e.x) || !Pixel(b, e.y))
      return fail(verb + " needs X and Y screen pixels");
    e.kind = ScriptEvent::Down;
    out.emplace_back(frame, e);
    if (verb == "tap") {
      ScriptEvent up{};
      up.kind = ScriptEvent::Up;
      up.x = e.x, up.y = e.y;
      out.emplace_back(frame + 1, up);
    }
  } else if (verb == "up") {
    e.kind = ScriptEvent::Up;
    out.emplace_back(frame, e);
  } else if (verb == "key") {
    if (!(ls >> a >> b) || (b != "down" && b != "up"))
      return fail("key needs a NAME and down or up");
    if (!sw::Input::IsKeyName(a))
      return fail("unknown key \"" + a +
                  "\" (keys: Space, Return, Up, Down, Left, Right, Escape, P)");
    e.kind = ScriptEvent::Key;
    e.name = a;
    e.down = b == "down";
    out.emplace_back(frame, e);
  } else if (verb == "click") {
    if (!(ls >> a)) return fail("click needs an object path");
    e.kind = ScriptEvent::Click;
    e.name = a;
    out.emplace_back(frame, e);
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
    out.emplace_back(frame, e);
  } else if (verb == "focus") {
    if (!(ls >> a) || (a != "lost" && a != "back")) return fail("focus needs lost or back");
    e.kind = ScriptEvent::Focus;
    e.down = a == "lost";
    out.emplace_back(frame, e);
  } else if (verb == "page" || verb == "touch" || verb == "hearts") {
    if (!(ls >> a)) return fail(verb + " needs a word after it");
    if (verb == "page" && a != "hidden" && a != "shown" && a != "sideways" && a != "upright")
      return fail("page needs hidden, shown, sideways or upright");
    if (verb == "hearts" && (a.size() != 1 || a[0] < '0' || a[0] > '3'))
      return fail("hearts needs 0 to 3");
    e.kind = ScriptEvent::Moment;
    e.text = verb + " " + a;
    out.emplace_back(frame, e);
  } else {
    return fail("unknown event \"" + verb + "\"");
  }
  std::string extra;
  if (verb != "host" && (ls >> extra)) return fail("unexpected \"" + extra + "\"");
  return true;
}

// Reads every line of `in` into `out` (or, with `keep` false, only checks them and finds the
// last frame). `ordered` tells whether the lines come in frame order.
bool ReadAll(std::istream& in, const std::string& file, InputScript& out, bool keep, bool* ordered,
             std::string* err) {
  std::string line;
  int lineNo = 0;
  long long previous = 0;
  std::vector<std::pair<long long, ScriptEvent>> events;
  if (ordered) *ordered = true;
  while (std::getline(in, line)) {
    ++lineNo;
    events.clear();
    long long frame;
    std::string why;
    if (!ParseLine(line, frame, events, &why)) {
      *err = file + ":" + std::to_string(lineNo) + ": " + why;
      return false;
    }
    if (frame == 0) continue;
    if (ordered && frame < previous) *ordered = false;
    previous = std::max(previous, frame);
    for (auto& [at, e] : events) {
      out.lastFrame = std::max(out.lastFrame, at);
      if (keep) out.byFrame[at].push_back(std::move(e));
    }
  }
  return true;
}

}  // namespace

bool ParseInputScript(const std::string& text, const std::string& file, InputScript& out,
                      std::string* err) {
  std::istringstream in(text);
  return ReadAll(in, file, out, true, nullptr, err);
}

bool OpenInputScript(const std::string& path, InputScript& out, std::string* err) {
  auto in = std::make_shared<std::ifstream>(path, std::ios::binary);
  if (!*in) return *err = "cannot read the input script " + path, false;
  // A pipe cannot be read twice: it is read whole, as is a script whose lines jump back in time.
  const bool seekable = in->tellg() != std::streampos(-1);
  bool ordered = false;
  if (!ReadAll(*in, path, out, !seekable, &ordered, err)) return false;
  if (!seekable) return true;
  in->clear();
  in->seekg(0);
  if (!ordered) return ReadAll(*in, path, out, true, nullptr, err);
  out.stream = std::move(in);
  return true;
}

const std::vector<ScriptEvent>* InputScript::EventsAt(long long frame) {
  if (stream) {
    // Lines come in frame order: reading stops at the first line past this frame.
    std::string line, why;
    std::vector<std::pair<long long, ScriptEvent>> events;
    while (readUpTo <= frame && std::getline(*stream, line)) {
      events.clear();
      long long lineFrame;
      if (!ParseLine(line, lineFrame, events, &why)) break;  // checked when opened
      if (lineFrame == 0) continue;
      readUpTo = lineFrame;
      for (auto& [at, e] : events) byFrame[at].push_back(std::move(e));
    }
    if (readUpTo <= frame) readUpTo = frame + 1;  // the end of the file
    byFrame.erase(byFrame.begin(), byFrame.lower_bound(frame));
  }
  auto it = byFrame.find(frame);
  return it == byFrame.end() ? nullptr : &it->second;
}

}  // namespace seaward
