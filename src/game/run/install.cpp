// What the gameplay adds to the engine at start-up: the gameplay scene's checks and the
// per-frame trace line.
#include <cmath>
#include <string>
#include <vector>

#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/player.h"

namespace game {

namespace {

// Depth first, the object before its children, ending at the first match. The object is
// dereferenced at once, so it must not be null.
template <class Pred>
bool AnyInTree(sw::Object* o, const Pred& pred) {
  if (pred(*o)) return true;
  for (sw::Object* c : o->children())
    if (AnyInTree(c, pred)) return true;
  return false;
}

template <class Pred>
bool Any(const std::vector<sw::Object*>& roots, const Pred& pred) {
  for (sw::Object* r : roots)
    if (AnyInTree(r, pred)) return true;
  return false;
}

// The run cannot begin without these; better said at load than found missing in a frame.
bool CheckGameplay(const std::vector<sw::Object*>& roots, std::string* err) {
  // The gaps are gathered before failing, so one message names them together, joined by commas;
  // err is written only when something is missing.
  std::vector<std::string> missing;
  auto tagged = [&](const char* tag) {
    return Any(roots, [tag](const sw::Object& o) { return o.tag == tag; });
  };
  if (!tagged("Player")) missing.push_back("an object tagged \"Player\" (the character)");
  if (!tagged("Respawn")) missing.push_back("an object tagged \"Respawn\" (the ladder top)");
  if (!Any(roots, [](const sw::Object& o) { return o.GetComponent<Manager>() != nullptr; }))
    missing.push_back("a Manager");
  if (missing.empty()) return true;
  std::string list;
  for (size_t i = 0; i < missing.size(); ++i) list += (i ? ", " : "") + missing[i];
  *err = "the scene GAMEPLAY is missing " + list;
  return false;
}

const char* StateName(State s) {
  switch (s) {
    case State::idle:
      return "idle";
    case State::crouching:
      return "crouching";
    case State::jumping:
      return "jumping";
    case State::falling:
      return "falling";
  }
  // The switch has no default: a value outside the four states ends up here and is traced as idle.
  return "idle";
}

// Keeps three decimals, so 1.23456 is traced as 1.235. Widening to double first keeps the scaling
// from adding float error.
double Round(float v) { return std::round(double(v) * 1000.0) / 1000.0; }

sw::Trace::Fields FrameProbe() {
  sw::Trace::Fields f = sw::Trace::Fields::object();
  // Without a current player the default position is written, so the player field is still present
  // in the frame's line; the camera below is handled alike.
  sw::Vec3 p;
  if (Player* pl = Player::current.get()) p = pl->object().position();
  f["player"] = {Round(p.x), Round(p.y)};
  f["state"] = StateName(Player::state);
  sw::Vec3 c;
  if (sw::Camera* cam = sw::Camera::main()) c = cam->object().position();
  f["camera"] = {Round(c.x), Round(c.y)};
  f["distance"] = Distance::Value;
  f["health"] = Player::health;
  f["timeScale"] = Round(sw::Time::timeScale());
  return f;
}

}  // namespace

void InstallGameplay() {
  // The static's initialiser runs on the first call only, so calling this again does not add the
  // check twice; the comma makes the value true whatever AddCheck returns.
  static const bool checked = (sw::SceneLibrary::AddCheck("GAMEPLAY", CheckGameplay), true);
  (void)checked;
  sw::Trace::frameProbe = FrameProbe;
}

}  // namespace game
