#include "presentation/tavrin_easing.h"

#include "platform/base/log.h"
#include "platform/objects/object.h"
#include "run/player.h"

namespace game {

SW_COMPONENT(TavrinEasing);

namespace {

sw::Tracker* const kEvents[7] = {&Player::OnInit,    &Player::OnLadderTop, &Player::OnIdle,
                                 &Player::OnJump,    &Player::OnDie,       &Player::OnSplash,
                                 &Player::OnGameOver};

}  // namespace

void TavrinEasing::PlayIf(bool wanted) {
  // Always towards the target caught at creation: these plays never re-aim.
  if (wanted) Execute(true);
}

void TavrinEasing::OnEnable() {
  // A UI element's scale is its object's scale here, so one write covers both.
  if (resetScaleOnEnable) object().localScale = {1, 1, 1};
  EnableStep();
  ids_[0] = Player::OnInit.Attach([this] { PlayIf(onInit); });
  ids_[1] = Player::OnLadderTop.Attach([this] { PlayIf(onLadderTop); });
  ids_[2] = Player::OnIdle.Attach([this] { PlayIf(onIdle); });
  ids_[3] = Player::OnJump.Attach([this] { PlayIf(onJump); });
  ids_[4] = Player::OnDie.Attach([this] { PlayIf(onDie); });
  ids_[5] = Player::OnSplash.Attach([this] { PlayIf(onSplash); });
  ids_[6] = Player::OnGameOver.Attach([this] {
    if (!onGameover) return;
    sw::Debug::Log(object().name);
    Execute(true);
  });
}

void TavrinEasing::OnDisable() {
  for (int i = 0; i < 7; ++i) {
    if (ids_[i]) kEvents[i]->Detach(ids_[i]);
    ids_[i] = 0;
  }
}

}  // namespace game
