// The interface's sounds: a click on every button press, and the tick of each digit of the
// resume countdown. It sits on the long-lived services object, so every scene has it.
#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

class UiSounds : public sw::Component {
 public:
  std::shared_ptr<sw::AudioClip> click, tick;
  sw::Ref<sw::AudioSource> source;  // its own voice, beside the music's
  SW_STATIC(sw::Ref<UiSounds>, current);

  template <class S>
  static void Describe(S& s) {
    s.field("click", &UiSounds::click)
        .field("tick", &UiSounds::tick)
        .field("source", &UiSounds::source);
  }
  void Awake() override;
  void OnDestroy() override;

  static void Tick();

 private:
  void Play(const std::shared_ptr<sw::AudioClip>& clip);
  sw::Tracker::Id clickId_ = 0;
};

}  // namespace game
