// Haptics: a buzz on a hit and a tick on a splash while the vibration switch is on; the switch
// tells the host, is saved, and keeps its picture with it.
#include <gtest/gtest.h>

#include <vector>

#include "navigation/settings_menu.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "run/player.h"
#include "run/translator.h"
#include "tests/menus_support.h"

namespace {

using namespace seaward::test;

// Records each vibration length in call order. The installed lambda holds this object's address,
// so a Buzzes has to stay where it was built while it listens.
struct Buzzes {
  std::vector<int> ms;
  Buzzes() {
    sw::Device::SetVibrator([this](int n) { ms.push_back(n); });
  }
  // Uninstalls the lambda before `ms` goes away; otherwise a later vibration would write through a
  // dangling pointer.
  ~Buzzes() { sw::Device::SetVibrator(nullptr); }
};

TEST(Haptics, AHitAndASplashBuzzOnlyWhileTheSwitchIsOn) {
  using game::VibrateSwitch;
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "switch on" : "switch off");
    Boot();
    // Saved before the scene loads. The "on" pass writes nothing and so relies on an unset switch
    // reading as on.
    if (!on) sw::Prefs::SetInt("vibrate", 0);
    Load("GAMEPLAY");
    Step(40);
    ASSERT_NE(game::Player::current.get(), nullptr);
    // Installed only after the scene has settled, so the list holds just what Win and Die cause.
    Buzzes b;
    game::Player::current->Win();
    EXPECT_EQ(b.ms, on ? std::vector<int>{VibrateSwitch::kSplashMs} : std::vector<int>{});
    b.ms.clear();
    game::Player::current->Die(true);
    EXPECT_EQ(b.ms, on ? std::vector<int>{VibrateSwitch::kHitMs} : std::vector<int>{});
  }
}

TEST(Haptics, TheSwitchTellsTheHostIsSavedAndShown) {
  Boot();
  Load("HOME");
  Step(2);
  sw::Object& button = *sw::World::Get().CreateObject("Vibrate");
  auto* image = button.AddComponent<sw::Image>();
  auto* sw_ = button.AddComponent<game::VibrateSwitch>();
  // Both pictures are set before the next frame runs; the image has none of its own, so the sprite
  // found after that frame was put there by the switch.
  sw_->iconOn = std::make_shared<sw::Sprite>();
  sw_->iconOn->name = "on";
  sw_->iconOff = std::make_shared<sw::Sprite>();
  sw_->iconOff->name = "off";
  Step(1);
  EXPECT_TRUE(game::VibrateSwitch::IsOn()) << "unset reads as on";
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->name, "on");
  Sent().clear();
  sw_->SwitchVibrate();
  // The fallback is the opposite of the expected value, here and in the read after the second
  // switch, so a key that was never saved fails the check.
  EXPECT_EQ(sw::Prefs::GetInt("vibrate", 1), 0);
  EXPECT_EQ(image->sprite->name, "off");
  sw_->SwitchVibrate();
  EXPECT_EQ(sw::Prefs::GetInt("vibrate", 0), 1);
  EXPECT_EQ(image->sprite->name, "on");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"CloseVibrate", "OpenVibrate"}));
  {
    Buzzes b;
    // Takes out the recorder that `b` has just installed, leaving `b` alive to show that nothing
    // reaches it.
    sw::Device::SetVibrator(nullptr);
    sw::Device::Vibrate(30);  // nothing installed (the desktop): quietly nothing
    EXPECT_TRUE(b.ms.empty());
  }
}

// The settings panel's switch, as the home scene has it: words and picture follow the saved
// state, and the button keeps its own background.
TEST(Haptics, TheSettingsPanelSwitchShowsItsState) {
  using game::Translator;
  // A missing object, image or sprite gives an empty name, so it shows up as a failed comparison
  // instead of a null dereference.
  const auto sprite = [](const std::string& path) {
    auto* i = At(path) ? At(path)->GetComponent<sw::Image>() : nullptr;
    return i && i->sprite ? i->sprite->name : std::string();
  };
  // Looks the button up unchecked, so the test asserts that it exists before the first call.
  const auto labels = [] {
    std::vector<sw::Text*> all;
    At("Canvas/SettingsPanel/Vibrate")->GetComponentsInChildren<sw::Text>(all, true);
    std::vector<std::string> words;
    for (sw::Text* t : all) words.push_back(t->text);
    return words;
  };
  const std::string button = "Canvas/SettingsPanel/Vibrate", icon = button + "/Icon";
  Boot();
  Load("HOME");
  Step(2);
  ASSERT_NE(At(button), nullptr);
  // Comparing whole lists also pins the number of texts at six.
  const std::vector<std::string> on(6, Translator::Translate("VIBRATEON")),
      off(6, Translator::Translate("VIBRATEOFF"));
  EXPECT_NE(on[0], "VIBRATEON") << "the texts have it";
  EXPECT_EQ(labels(), on) << "the label and each of its outlines";
  EXPECT_EQ(sprite(icon), "icon-vibrate-on");
  Sent().clear();
  Click(button);
  EXPECT_EQ(Sent(), std::vector<std::string>{"CloseVibrate"});
  EXPECT_EQ(labels(), off);
  EXPECT_EQ(sprite(icon), "icon-vibrate-off");
  EXPECT_EQ(sprite(button), "button-blue");

  // This time the state comes from the saved value alone, with no click.
  Boot();
  sw::Prefs::SetInt("vibrate", 0);
  Load("HOME");
  Step(2);
  EXPECT_EQ(labels(), off) << "shown as saved";
  EXPECT_EQ(sprite(icon), "icon-vibrate-off");
}

}  // namespace
