// The development host of the desktop build: stands in for the Android application around the
// game. It writes every message to the log and answers a reward request ("Reward" + type) with a
// simulated rewarded video: an overlay the platform draws over whatever scene is showing, with a
// countdown of about two seconds of real time and a close button. Watching to the end delivers
// the reward through GetAndroidMsg with the same text; closing early delivers nothing.
#pragma once

#include <string>

#include "platform/device/host.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace sw {
class Text;
class Object;
}  // namespace sw

namespace game {

class DevHost final : public sw::HostObject {
 public:
  static constexpr float kVideoSeconds = 2.0f;
  void Call(const std::string& method, const std::string& text) override;
};

// The overlay's clock; it lives on the overlay's root and ends it.
class DevHostVideo : public sw::Component {
 public:
  std::string reward;  // the text to deliver
  float remaining = DevHost::kVideoSeconds;
  sw::Ref<sw::Text> countdown;

  template <class S>
  static void Describe(S& s) {
    s.field("reward", &DevHostVideo::reward)
        .field("remaining", &DevHostVideo::remaining)
        .op("Close", &DevHostVideo::Close);
  }
  void Update() override;
  void Close();  // the player gave up: no reward

  static bool Showing();
  static sw::Object* Show(const std::string& reward);  // null while another one shows
};

}  // namespace game
