/*
 * Turns per-frame key transitions into a held list that lasts between frames. BeginFrame must run
 * before the queries: GetKey reads that list, while GetKeyDown and GetKeyUp scan the current
 * frame's events.
 */
#include "platform/device/input.h"

#include <algorithm>

namespace sw {

void Input::BeginFrame(const InputFrame& f) {
  s_.frame = f;
  for (const auto& k : f.keys) {
    auto it = std::find(s_.held.begin(), s_.held.end(), k.name);
    // A repeated down adds no second entry, so one release clears the key.
    if (k.down && it == s_.held.end()) s_.held.push_back(k.name);
    if (!k.down && it != s_.held.end()) s_.held.erase(it);
    if (k.down) s_.keyboardLast = true;
  }
  if (f.pointerPressed) s_.keyboardLast = false;
}

bool Input::GetKey(const std::string& name) {
  return std::find(s_.held.begin(), s_.held.end(), name) != s_.held.end();
}
bool Input::GetKeyDown(const std::string& name) {
  for (const auto& k : s_.frame.keys)
    if (k.down && k.name == name) return true;
  return false;
}
bool Input::GetKeyUp(const std::string& name) {
  for (const auto& k : s_.frame.keys)
    if (!k.down && k.name == name) return true;
  return false;
}

}  // namespace sw
