// Device and screen facts the world is laid out with, the background music and the death
// jingle, and the share picture. Sits on the long-lived services object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/render/texture.h"
#include "platform/scene/schema.h"

namespace sw {
class AudioSource;
}

namespace game {

class Helper : public sw::Component {
 public:
  SW_STATIC(int, litterSpacing, 10);
  SW_STATIC(float, portionX, 0.5f);
  SW_STATIC(float, portionY, 0.5f);
  SW_STATIC(std::shared_ptr<sw::Texture>, shareTexture);
  SW_STATIC(std::vector<std::shared_ptr<sw::Sprite>>, spriteNumbers);
  SW_STATIC(bool, _isIpad, false);
  SW_STATIC(bool, _isIOS10, false);
  SW_STATIC(float, _screenWidth, 0);
  SW_STATIC(sw::Vec2, _screenLimit);
  // The same limit for the 9:16 screen the game is laid out for, with the same camera: the
  // field the tower is built in. A taller phone sees more sky and sea, a wider picture more
  // sides, but every screen dives the same tower with the same gaps.
  SW_STATIC(sw::Vec2, _fieldLimit);

  sw::Ref<sw::AudioSource> backgroundTrack;
  std::shared_ptr<sw::AudioClip> loop;
  std::shared_ptr<sw::AudioClip> death;

  template <class S>
  static void Describe(S& s);

  void Awake() override;
  void Start() override;
  void GameAudio();
  void DieAudio();
  static bool IsEmptyString(const std::string* s);
  static bool IsEmptyString(const std::string& s) { return IsEmptyString(&s); }
  // The share picture with `number` drawn on it in digit glyphs (helper_share.cpp).
  static std::shared_ptr<sw::Texture> Create(int number);

 private:
  sw::Routine ResetAudioSource();
};

}  // namespace game
