// The one component of the buttons that reach an external service (and of some in-game
// buttons): it names an action, and a press (or the scene's start) performs it.
#pragma once

#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/scene/schema.h"
#include "platform/time/routine.h"

namespace game {

class ExtCall : public sw::Component {
 public:
  enum class Action : int {
    Rate = 0,
    ShowRewardedAd = 1,
    ShowLeaderboard = 2,
    Share = 3,
    RemoveAds = 4,
    Reserved5 = 5,
    CrossPromo = 6,
    MoreGames = 7,
    Facebook = 8,
    Twitter = 9,
    ReplayKit = 10,
    VideoAward = 11,
    ThanksComment = 12,
    NoComment = 13,
    CruelRefusedToComment = 14,
    Achievement = 15,
    Leaderboard = 16,
    GamePause = 17,
    isShowVideoPanel = 18,
    play = 19,
    characters = 20,
    Home = 21,
  };

  Action action = Action::Rate;
  bool AutoExecute = false;
  SW_STATIC(bool, CrossPromoDone, false);

  template <class S>
  static void Describe(S& s) {
    s.field("action", &ExtCall::action)
        .field("AutoExecute", &ExtCall::AutoExecute)
        .op("Execute", &ExtCall::Execute);
  }
  void Start() override;
  void Execute();

 private:
  sw::Routine StartRoutine_();
  void DisableRemoveAds();
  void ContinueByVideo();
  void ResumeWithCountdown();
};

}  // namespace game
