#include "presentation/ui_sounds.h"

#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/statics.h"
#include "platform/render/ui.h"

namespace game {

SW_COMPONENT(UiSounds);

SW_STATICS_RESET({
  UiSounds::current = nullptr;
  sw::Button::onAnyClick = nullptr;
});

void UiSounds::Awake() {
  // A copy that a later scene brings along goes with its services object.
  if (object().destroyed()) return;
  current = this;
  sw::Button::onAnyClick = [](sw::Button&) {
    if (UiSounds* s = current.get()) s->Play(s->click);
  };
}

void UiSounds::OnDestroy() {
  if (current.get() != this) return;
  current = nullptr;
  sw::Button::onAnyClick = nullptr;
}

void UiSounds::Tick() {
  if (UiSounds* s = current.get()) s->Play(s->tick);
}

void UiSounds::Play(const std::shared_ptr<sw::AudioClip>& clip) {
  if (sw::AudioSource* s = source.get()) s->PlayOneShot(clip);
}

}  // namespace game
