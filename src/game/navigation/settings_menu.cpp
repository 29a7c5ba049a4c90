/*
 * Moves the settings panel in and out, works the sound, vibration and install buttons, and counts
 * down to the end of a pause. AudioController sets the listener's volume and saves it, and
 * SoundState watches that volume each frame, so the two sound buttons agree without knowing each
 * other. The vibration switch keeps no copy of its state and reads the saved value each time. The
 * countdown runs on real time and finishes by calling CountdownEnded.
 */
#include "navigation/settings_menu.h"

#include "host/ext_init.h"
#include "host/send_msg_android_util.h"
#include "navigation/dialogs.h"
#include "navigation/pause_key.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/time/time.h"
#include "presentation/screens.h"
#include "presentation/ui_sounds.h"
#include "run/helper.h"
#include "run/manager.h"
#include "run/save_keys.h"
#include "run/translator.h"

namespace game {

SW_COMPONENT(SettingsMenu);
SW_COMPONENT(AudioController);
SW_COMPONENT(GamePause);
SW_COMPONENT(SoundState);
SW_COMPONENT(VibrateSwitch);
SW_COMPONENT(InstallOffer);

namespace {
void ShowButtons(bool show) {
  if (GameUI* ui = GameUI::current.get()) ui->SetIsShowBtn(show);
}
SendMsgAndroidUtil* Sender() { return SendMsgAndroidUtil::Instance(); }
}  // namespace

// The home screen's exit starts first and the panel's entry hangs on its completion. The game's
// buttons are hidden meanwhile and come back by a timer of two real seconds, not by either
// animation's end.
void SettingsMenu::Bring() {
  isOpen = true;
  Home* home = Home::current.get();
  if (home) home->EaseOut(false);
  StartRoutine(BringAfter(2));
  // The panel comes in once the home screen is out of the way.
  if (home && home->easeOut) {
    // The listener runs later, so it holds a Ref and tests it instead of relying on `this` still
    // being there.
    sw::Ref<SettingsMenu> self(this);
    home->easeOut->onComplete.AddListener([self] {
      if (self && self->easeIn) self->easeIn->Play(-1, true);
    });
  }
  ShowButtons(false);
  if (auto* s = Sender()) s->ClickOpenUIBtn("SettingPanel", true);
}

void SettingsMenu::Close() {
  isOpen = false;
  if (easeOut) easeOut->Play(-1, true);
  StartRoutine(BringAfter(2));
  ShowButtons(false);
  if (auto* s = Sender()) s->ClickOpenUIBtn("SettingPanel", false);
}

// Runs every frame, so SetActive is called only on a change. `about` is the button's opposite: it
// is switched when its own state equals `offered`.
void InstallOffer::Follow() {
  const bool offered = sw::Device::InstallOffered();
  if (button && button->activeSelf() != offered) button->SetActive(offered);
  if (about && about->activeSelf() == offered) about->SetActive(!offered);
}

void InstallOffer::Install() {
  sw::Device::AskToInstall();
  Follow();  // the offer is spent: the button goes until the browser offers again
}

sw::Routine SettingsMenu::BringAfter(float time) {
  // Real seconds, so the buttons return even if game time is stopped.
  co_await sw::WaitForRealSeconds(time);
  ShowButtons(true);
}

namespace {
sw::Text* FirstChildLabel(const sw::Object& o) {
  // Searches below each child in turn and takes the first label found; a Text on the object itself
  // is not considered.
  for (sw::Object* ch : o.children())
    if (auto* t = ch->GetComponentInChildren<sw::Text>(true)) return t;
  return nullptr;
}

// Every label under a switch's button, its outlines among them.
std::vector<sw::Text*> LabelsUnder(const sw::Object& button) {
  std::vector<sw::Text*> labels;
  button.GetComponentsInChildren<sw::Text>(labels, true);
  return labels;
}

// A switch's state on its button: the state's words on the labels, and its picture on the
// image when there are both (a button without pictures keeps the one it has).
void ShowState(const std::vector<sw::Text*>& labels, const char* words, sw::Image* image,
               const std::shared_ptr<sw::Sprite>& picture) {
  if (!labels.empty()) {
    const std::string text = Translator::Translate(words);
    for (sw::Text* t : labels) t->text = text;
  }
  if (image && picture) image->sprite = picture;
}
}  // namespace

void AudioController::Start() {
  // With nothing saved the sound is on. The state's word is then taken from the listener's volume,
  // the same source SoundState reads.
  sw::AudioListener::SetVolume(float(sw::Prefs::GetInt("audio", 1)));
  state = sw::AudioListener::volume() == 0 ? "AUDIOOFF" : "AUDIOON";
  label.Reset(FirstChildLabel(object()));
  if (sw::Text* t = label.get()) {
    if (ExtInit* ext = ExtInit::Instance.get(); ext && ext->font) t->font = ext->font;
    t->upperCase = true;
  }
  Show();
}

void AudioController::Show() {
  std::vector<sw::Text*> labels;
  if (sw::Text* t = label.get()) labels.push_back(t);
  // `state` serves twice: as the translation key for the words and as the choice of picture.
  ShowState(labels, state.c_str(), object().GetComponent<sw::Image>(),
            state == "AUDIOOFF" ? iconOff : iconOn);
}

void AudioController::SwitchAudio() {
  // Only a volume of exactly 1 switches to 0; any other goes to 1. The saved integer is therefore
  // 0 or 1 and loses nothing in the cast.
  const float volume = sw::AudioListener::volume() == 1 ? 0.f : 1.f;
  sw::AudioListener::SetVolume(volume);
  state = volume == 0 ? "AUDIOOFF" : "AUDIOON";
  if (auto* s = Sender()) s->ClickAudioBtn(volume == 1);
  sw::Prefs::SetInt("audio", int(volume));
  Show();
}

void SoundState::Update() {
  const int on = sw::AudioListener::volume() == 0 ? 0 : 1;
  // `shown_` starts at -1, which matches neither state, so the first Update writes the labels;
  // later ones do so only after a switch.
  if (on == shown_) return;
  shown_ = on;
  ShowState(LabelsUnder(object()), on ? "AUDIOON" : "AUDIOOFF", icon.get(), on ? iconOn : iconOff);
}

bool VibrateSwitch::IsOn() { return sw::Prefs::GetInt(save::kVibrate, 1) != 0; }

// Static, like OnSplash, so a buzz needs no switch component in the scene, just the saved setting.
void VibrateSwitch::OnHit() {
  if (IsOn()) sw::Device::Vibrate(kHitMs);
}

void VibrateSwitch::OnSplash() {
  if (IsOn()) sw::Device::Vibrate(kSplashMs);
}

void VibrateSwitch::Start() { Show(); }

void VibrateSwitch::Show() {
  const bool on = IsOn();
  ShowState(LabelsUnder(object()), on ? "VIBRATEON" : "VIBRATEOFF",
            icon ? icon.get() : object().GetComponent<sw::Image>(), on ? iconOn : iconOff);
}

void VibrateSwitch::SwitchVibrate() {
  // The new value has to be saved before Show, which reads it back through IsOn.
  const bool on = !IsOn();
  if (auto* s = Sender()) s->ClickVibrateBtn(on);
  sw::Prefs::SetInt(save::kVibrate, on ? 1 : 0);
  Show();
}

void GamePause::Start() {
  ExtInit* ext = ExtInit::Instance.get();
  if (!ext || !ext->m_gamepause) return;
  // Taken before the routine starts, because ShowDigit uses the digit as the index: showing 3
  // needs at least four sprites.
  m_spriteNumbers = Helper::spriteNumbers;
  StartRoutine(CountDownText());
}

void GamePause::ShowDigit(int n) {
  Manager* m = Manager::current.get();
  // A digit without a sprite is passed over silently, with no tick either.
  if (!m || !m->texts || n < 0 || n >= int(m_spriteNumbers.size())) return;
  if (auto* image = m->texts->GetComponent<sw::Image>()) image->sprite = m_spriteNumbers[size_t(n)];
  UiSounds::Tick();
}

sw::Routine GamePause::CountDownText() {
  // Time is measured from this start rather than summed by frame, so uneven frames do not stretch
  // the countdown, and real time lets it run while the game is stopped.
  const double _currentTime = sw::Time::realtimeAsDouble();
  double _t = 0;
  bool _printed_2 = false, _printed_3 = false;
  ShowDigit(3);
  while (_t < kDuration) {
    _t = sw::Time::realtimeAsDouble() - _currentTime;
    // Each flag lets its digit show and tick once; `_printed_3` belongs to the digit 1. One digit
    // at most changes per frame: after a stall to 1.6 seconds, 2 shows now and 1 on the next
    // frame, if that still falls within kDuration.
    if (_t > kFirstPoint && !_printed_2) {
      ShowDigit(2);
      _printed_2 = true;
    } else if (_t > kSecondPoint && !_printed_3) {
      ShowDigit(1);
      _printed_3 = true;
    }
    co_await sw::NextFrame();
  }
  // Play goes on as it was: in slow motion if the pause came during one.
  CountdownEnded();
}

}  // namespace game
