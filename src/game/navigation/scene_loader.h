// Moves the player between scenes: the showing screen plays its exit, the host hears of the
// transition, and the next scene loads when the exit's completion event fires.
#pragma once

#include <string>

#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/objects/statics.h"
#include "platform/scene/schema.h"

namespace game {

class SceneLoader : public sw::Component {
 public:
  SW_STATIC(sw::Ref<SceneLoader>, current);

  template <class S>
  static void Describe(S& s) {
    s.op("GotoScene", &SceneLoader::GotoScene);
  }
  void Awake() override;
  void GotoScene(const std::string& lvl);
  static void GotoGameOverScene(const std::string& lvl);
};

// A scene that moves on by itself (the loading scene): after `delay` seconds of real time it
// loads `scene`.
class AutoLoadScene : public sw::Component {
 public:
  std::string scene;
  float delay = 0;

  template <class S>
  static void Describe(S& s) {
    s.field("scene", &AutoLoadScene::scene).field("delay", &AutoLoadScene::delay);
  }
  void Start() override;

 private:
  sw::Routine LoadAfter();
};

}  // namespace game
