// The home screen's settings panel, the sound switch and the 3-2-1 countdown that ends a pause.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/render/texture.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"
#include "run/ease_animation.h"

namespace sw {
class Image;
class Text;
}  // namespace sw

namespace game {

class SettingsMenu : public sw::Component {
 public:
  sw::Ref<EaseAnimator> easeIn;
  sw::Ref<EaseAnimator> easeOut;
  bool isOpen = false;  // brought in and not yet closed

  template <class S>
  static void Describe(S& s) {
    s.field("easeIn", &SettingsMenu::easeIn)
        .field("easeOut", &SettingsMenu::easeOut)
        .op("Bring", &SettingsMenu::Bring)
        .op("Close", &SettingsMenu::Close);
  }
  void Bring();
  void Close();

 private:
  sw::Routine BringAfter(float time);
};

class AudioController : public sw::Component {
 public:
  sw::Ref<sw::Text> label;
  std::string state;
  // Optional pictures of the button for each state; the label alone tells it otherwise.
  std::shared_ptr<sw::Sprite> iconOn, iconOff;

  template <class S>
  static void Describe(S& s) {
    s.field("iconOn", &AudioController::iconOn)
        .field("iconOff", &AudioController::iconOff)
        .op("SwitchAudio", &AudioController::SwitchAudio);
  }
  void Start() override;
  void SwitchAudio();

 private:
  void Show();  // the state's words on the label, its picture on the button
};

// On a second sound button (the settings panel's): its labels and picture follow the sound
// switch, whichever button switched it.
class SoundState : public sw::Component {
 public:
  std::shared_ptr<sw::Sprite> iconOn, iconOff;
  sw::Ref<sw::Image> icon;
  template <class S>
  static void Describe(S& s) {
    s.field("iconOn", &SoundState::iconOn)
        .field("iconOff", &SoundState::iconOff)
        .field("icon", &SoundState::icon);
  }
  void Update() override;

 private:
  int shown_ = -1;  // the volume the labels show; none yet
};

// The vibration switch: a buzz on a hit and a tick on a splash while it is on. Saved, and told
// to the host, like the sound switch; its picture follows it when it has one for each state
// (on `icon` when given, else on the button's own image), and so do the labels under it.
class VibrateSwitch : public sw::Component {
 public:
  std::shared_ptr<sw::Sprite> iconOn, iconOff;
  sw::Ref<sw::Image> icon;
  template <class S>
  static void Describe(S& s) {
    s.field("iconOn", &VibrateSwitch::iconOn)
        .field("iconOff", &VibrateSwitch::iconOff)
        .field("icon", &VibrateSwitch::icon)
        .op("SwitchVibrate", &VibrateSwitch::SwitchVibrate);
  }
  void Start() override;
  void SwitchVibrate();

  static bool IsOn();
  // How long each moment buzzes, in milliseconds.
  static constexpr int kHitMs = 60;
  static constexpr int kSplashMs = 12;
  static void OnHit();
  static void OnSplash();

 private:
  void Show();
};

// The settings panel's Install button, shown only while the device offers to install the game
// (a phone's browser that can add it to the home screen, where it is not installed yet); a press
// asks the browser's own question. It sits on the panel, which is always there, and shows or
// hides the button, which takes the place of the `about` line while it shows.
class InstallOffer : public sw::Component {
 public:
  sw::Ref<sw::Object> button, about;
  template <class S>
  static void Describe(S& s) {
    s.field("button", &InstallOffer::button)
        .field("about", &InstallOffer::about)
        .op("Install", &InstallOffer::Install);
  }
  void Start() override { Follow(); }
  void Update() override { Follow(); }
  void Install();

 private:
  void Follow();
};

class GamePause : public sw::Component {
 public:
  std::vector<std::shared_ptr<sw::Sprite>> m_spriteNumbers;

  // The resume countdown: 3 from the start, 2 after a third, 1 after two thirds.
  static constexpr float kDuration = 2.26f;
  static constexpr float kFirstPoint = 0.75333333f;
  static constexpr float kSecondPoint = 1.5066667f;

  template <class S>
  static void Describe(S&) {}
  void Start() override;

 private:
  sw::Routine CountDownText();
  void ShowDigit(int n);
};

}  // namespace game
