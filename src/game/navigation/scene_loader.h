// Moves the player between scenes: the showing screen plays its exit, the host hears of the
// transition, and the next scene loads when the exit's completion event fires.
#pragma once

#include <string>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"

namespace game {

class SceneLoader : public sw::Component {
 public:
  SW_STATIC(sw::Ref<SceneLoader>, current);

  template <class S>
  static void Describe(S& s) {
    s.op("GotoScene", &SceneLoader::GotoScene);
  }
  void Awake() override;
  // One scene change per scene: once one is under way, further calls are ignored, so that a
  // press or a lost heart during the exit neither tells the host twice nor changes the target.
  void GotoScene(const std::string& lvl);
  static void GotoGameOverScene(const std::string& lvl);
  bool Leaving() const { return leaving_; }  // a scene change is under way

 private:
  template <class S>
  void LeaveThrough(const std::string& lvl);
  sw::Routine LeaveInRealTime(float wait, std::string lvl);
  bool leaving_ = false;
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
