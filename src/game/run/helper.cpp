#include "run/helper.h"

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/device/device.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/scene/resources.h"
#include "platform/time/time.h"
#include "run/manager.h"

namespace game {

template <class S>
void Helper::Describe(S& s) {
  s.field("backgroundTrack", &Helper::backgroundTrack)
      .field("loop", &Helper::loop)
      .field("death", &Helper::death)
      .op("GameAudio", &Helper::GameAudio)
      .op("DieAudio", &Helper::DieAudio);
}

SW_COMPONENT(Helper);

void Helper::Awake() {
  // A copy that a later scene brings along is already on its way out with its services object:
  // the program's helper stays the one created first.
  if (object().destroyed()) return;
  const sw::DeviceInfo& d = sw::Device::info();
  sw::Camera* cam = sw::Camera::main();
  if (d.model.find("iPad") != std::string::npos || (cam && cam->aspect() > 0.7f)) _isIpad = true;
  _isIOS10 = d.operatingSystem.find("iOS 10") != std::string::npos;
  _screenWidth = float(sw::Screen::width());
  // The world is laid out from the view of the camera at this moment: the gameplay camera's
  // starting view, centred on y 0.
  if (cam) {
    sw::Vec3 p = cam->ScreenToWorldPoint({_screenWidth, 0, 0});
    _screenLimit = {p.x - 0.5f, p.y};
    // As ScreenToWorldPoint reckons it on a 1080×1920 screen: to the bit what a 9:16 screen gives.
    const sw::Vec3 c = cam->object().position();
    const float ppu = cam->orthographicSize > 0 ? 1920 / (2 * cam->orthographicSize) : 1;
    _fieldLimit = {c.x + (1080 - 1080 / 2.0f) / ppu - 0.5f, c.y + (0 - 1920 / 2.0f) / ppu};
  }
  sw::Time::SetTargetFrameRate(60);
  Manager::games = 0;
  Manager::canContinue = 0;
}

void Helper::Start() {
  if (object().destroyed()) return;
  spriteNumbers = sw::Resources::LoadAllSprites("Digits");
  shareTexture = sw::Resources::LoadTexture("ShareImg");
}

void Helper::GameAudio() {
  sw::AudioSource* track = backgroundTrack.get();
  if (!track || track->clip == loop) return;
  track->clip = loop;
  track->loop = true;
  StartRoutine(ResetAudioSource());
}

void Helper::DieAudio() {
  sw::AudioSource* track = backgroundTrack.get();
  if (!track) return;
  track->clip = death;
  track->loop = false;
  StartRoutine(ResetAudioSource());
}

// The track starts its clip whenever it is enabled: switching it off and on restarts it.
sw::Routine Helper::ResetAudioSource() {
  if (sw::AudioSource* track = backgroundTrack.get()) track->SetEnabled(false);
  co_await sw::EndOfFrame();
  if (sw::AudioSource* track = backgroundTrack.get()) track->SetEnabled(true);
}

bool Helper::IsEmptyString(const std::string* s) { return s == nullptr || s->empty(); }

}  // namespace game
