// Moments a test script gives a run directly, so that each state of a run can be reached and
// left the way play reaches it: through the engine's own contacts and the game's own handlers.
#include <cstdlib>
#include <sstream>

#include "game.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/scene_loader.h"
#include "run/height_readouts.h"
#include "run/player.h"

namespace game {

bool ScriptedMoment(const std::string& what, std::string* why) {
  std::istringstream words(what);
  std::string verb, arg, extra;
  words >> verb >> arg;
  if (words >> extra) return *why = "unexpected \"" + extra + "\"", false;
  if (verb == "page" && (arg == "hidden" || arg == "shown")) {
    SetAway(Away::Page, arg == "hidden");
    return true;
  }
  // The page's cover over a phone held sideways, and the phone upright again.
  if (verb == "page" && (arg == "sideways" || arg == "upright")) {
    SetAway(Away::Cover, arg == "sideways");
    return true;
  }
  if (verb == "hearts") {
    char* end = nullptr;
    const long n = std::strtol(arg.c_str(), &end, 10);
    if (arg.empty() || *end || n < 0 || n > 3) return *why = "hearts needs 0 to 3", false;
    // Only ever fewer: a script takes hearts away as hits would, it gives none.
    if (Player::health > int(n)) Player::health = int(n);
    if (HealthUI* h = HealthUI::current.get()) h->UpdateLife();
    return true;
  }
  if (verb == "touch" && !arg.empty()) {
    Player* p = Player::current.get();
    if (!p) return true;  // no character in this scene: nothing to touch
    sw::Object& diver = p->object();
    std::string err;
    if (sw::SceneLibrary::TemplateExists(arg, &err)) {
      sw::Instantiate(arg, diver.position());
      return true;
    }
    sw::Object* thing = sw::World::Get().FindByPath(arg);
    if (!thing) return *why = "touch: no template or object \"" + arg + "\"", false;
    const sw::Vec3 at = thing->position();
    diver.SetPosition({diver.position().x, at.y, diver.position().z});
    return true;
  }
  return *why = "expected page hidden|shown|sideways|upright, hearts N or touch NAME, got \"" +
                what + "\"",
         false;
}

}  // namespace game
