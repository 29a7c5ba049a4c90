// Scenes and templates from JSON (scenes/NAME.json, scenes/templates/NAME.json).
//
//   {"objects": [
//     {"name": "Player", "tag": "Player", "active": true,
//      "position": [0, 3, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//      "components": [{"type": "Player", "jumpPower": 9, "shadow": "Player/Shadow"}],
//      "children": [ … ]},
//     {"name": "Bird", "template": "bird_medium", "position": [1, 2, 0]}
//   ]}
//
// A component that has a field of its own called "type" names its kind under "component"
// instead: {"component": "Enemy", "type": 1}. Dumps write it the same way.
//
// References name objects by path from the scene's roots ("Canvas/Hearts/Heart0"), or from a
// template's own root ("." is the root itself); "path#1" picks the second component of the type.
// A scene may be another with a few values changed, so that the two cannot drift apart:
//   {"extends": "CHARACTERS", "changes": [{"at": "/objects/4/children/0/components/0/color",
//                                          "value": [1, 0.9, 0.84, 0]}, …]}
// Each "at" is a JSON pointer into the base scene's data; a base or a place that does not exist
// is reported like any other bad reference.
// Bad data gives one line: the file, the JSON pointer and what was expected.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/objects/object.h"

namespace sw {

class SceneLibrary {
 public:
  static void SetDir(const std::string& scenesDir);
  static const std::string& dir();
  static std::string Locate(const std::string& executablePath);
  // Builds a scene into the world (dormant); false with a message on bad data.
  static bool Build(const std::string& name, std::vector<Object*>& roots, std::string* err);
  // Checks a scene completely (builds it aside and throws it away).
  static bool Validate(const std::string& name, std::string* err);
  static Object* Instantiate(const std::string& templateName, Vec3 position, Object* parent,
                             std::string* err = nullptr);
  static bool TemplateExists(const std::string& name, std::string* err);
  static std::vector<std::string> SceneNames();

  // Editor-value overrides from --set, applied to every component of that kind as it loads.
  static bool AddOverride(const std::string& component, const std::string& field,
                          const nlohmann::json& value, std::string* err);
  static void ClearOverrides();
  // Scene-specific checks the game registers ("GAMEPLAY needs a Player tag", …).
  using Check = std::function<bool(const std::vector<Object*>& roots, std::string* err)>;
  static void AddCheck(const std::string& scene, Check check);
  static void Clear();  // forget cached files (tests)
};

// The scene graph as JSON, for --dump.
nlohmann::json DumpWorld();

}  // namespace sw
