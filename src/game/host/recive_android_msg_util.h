// Inbound messages from the host application (rewards it granted), and the loading scene's
// report of its name.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

class ReciveAndroidMsgUtil : public sw::Component {
 public:
  SW_STATIC(sw::Ref<ReciveAndroidMsgUtil>, instance);
  SW_STATIC(std::optional<std::string>, mark);
  // The name of the receiver's object in every scene: the host addresses its rewards to it.
  static constexpr const char* kObjectName = "AndroidMsgReceiver";
  std::function<void(int)> rewardAct;

  template <class S>
  static void Describe(S& s) {
    s.op("GetAndroidMsg", &ReciveAndroidMsgUtil::GetAndroidMsg)
        .op("CustomReward", &ReciveAndroidMsgUtil::CustomReward);
  }
  static ReciveAndroidMsgUtil* Instance();

  void Awake() override;
  void GetAndroidMsg(const std::string& rewardType);
  void CustomReward(const std::string& rewardType);

  // The amount a custom reward text carries: the digits after its last "m" (the whole text
  // without one). None when that part is empty or not a 32-bit decimal integer; `empty` tells
  // the two apart.
  static std::optional<int> ParseCustomAmount(const std::string& text, bool* empty);
};

class LoadingSceneAds : public sw::Component {
 public:
  std::string SceneName;

  template <class S>
  static void Describe(S& s) {
    s.field("SceneName", &LoadingSceneAds::SceneName);
  }
  void Start() override;
};

}  // namespace game
