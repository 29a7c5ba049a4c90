// The gameplay camera: a fixed distance below the diving character while a dive is live, and
// the way back up to the ladder top when it ends: a glide when short, a cut behind a fade of the
// scenery when long.
#pragma once

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"

namespace game {

class FollowPlayer : public sw::Component {
 public:
  // Fields, in declared order.
  sw::Ref<sw::Object> player;
  float x = 0;
  float z = 0;
  float offset = 0;

  SW_STATIC(sw::Tracker, OnFarTraject);
  SW_STATIC(sw::Tracker, OnCamInPlace);
  SW_STATIC(sw::Ref<FollowPlayer>, current);

  // A return longer than this is hidden behind a fade instead of glided.
  static constexpr float kFarTraject = 10;

  template <class S>
  static void Describe(S& s) {
    s.field("x", &FollowPlayer::x)
        .field("z", &FollowPlayer::z)
        .field("offset", &FollowPlayer::offset)
        .op("Init", &FollowPlayer::Init);
  }

  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // Where the camera stands for a character at height h: never below world y 0.
  float FollowHeight(float h) const;
  sw::Routine UpdateCameraLocation(bool death);
  void Init(bool afterdeath);
};

}  // namespace game
