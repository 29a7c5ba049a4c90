#include "presentation/ui_sounds.h"

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"

namespace game {

SW_COMPONENT(UiSounds);

void UiSounds::Awake() {
  // A copy that a later scene brings along goes with its services object.
  if (object().destroyed()) return;
  current = this;
  clickId_ = sw::Button::onAnyClick.Attach([this] { Play(click); });
}

void UiSounds::OnDestroy() {
  if (clickId_) sw::Button::onAnyClick.Detach(clickId_);
  clickId_ = 0;
  if (current.get() == this) current = nullptr;
}

void UiSounds::Tick() {
  if (UiSounds* s = current.get()) s->Play(s->tick);
}

void UiSounds::Play(const std::shared_ptr<sw::AudioClip>& clip) {
  if (sw::AudioSource* s = source.get()) s->PlayOneShot(clip);
}

}  // namespace game
