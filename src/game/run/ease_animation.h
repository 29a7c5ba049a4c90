// Configured tweens: EaseAnimation tweens one property of its object; EaseAnimator plays a list
// of them as a cascade and reports when the whole cascade should be over.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"
#include "platform/scene/schema.h"
#include "platform/tween/tween.h"

namespace game {

enum class AnimType : int {
  Rotation = 0,
  Position = 1,
  Scale = 2,
  Anchor = 3,
  fade = 4,
  UIscale = 5
};
enum class PlayTrigger : int { OnCall = 0, OnStart = 1, OnEnable = 2 };
enum class AnimDirection : int { To = 0, From = 1 };
enum class LoopingType : int { None = 0, PingPong = 1, Restart = 2 };
enum class AnimatorPlayTrigger : int { OnCall = 0, OnStart = 1, OnEnable = 2 };

class EaseAnimation : public sw::Component {
 public:
  sw::Tween myTween;
  // Earlier tweens of this animation that are kept after they end (autoKill off) and still run.
  std::vector<sw::Tween> earlierTweens;
  AnimType animType = AnimType::Position;
  int easeType = 0;
  PlayTrigger play = PlayTrigger::OnCall;
  float delay = 0;
  float duration = 0.5f;
  float effectiveDelay = 0;
  AnimDirection direction = AnimDirection::To;
  sw::Vec3 vector;
  LoopingType loopType = LoopingType::None;
  int loopTimes = 1;
  bool relative = false;
  sw::Vec3 target;
  sw::Event OnPlay;
  sw::Event OnComplete;
  bool autoKill = false;

  template <class S>
  static void Describe(S& s) {
    s.field("animType", &EaseAnimation::animType)
        .field("easeType", &EaseAnimation::easeType)
        .field("play", &EaseAnimation::play)
        .field("delay", &EaseAnimation::delay)
        .field("duration", &EaseAnimation::duration)
        .field("direction", &EaseAnimation::direction)
        .field("vector", &EaseAnimation::vector)
        .field("loopType", &EaseAnimation::loopType)
        .field("loopTimes", &EaseAnimation::loopTimes)
        .field("relative", &EaseAnimation::relative)
        .field("OnPlay", &EaseAnimation::OnPlay)
        .field("OnComplete", &EaseAnimation::OnComplete)
        .op("InitiateTween", &EaseAnimation::InitiateTween)
        .op("Execute", &EaseAnimation::Execute);
  }

  void Awake() override;     // when created
  void OnEnable() override;  // the OnEnable trigger (TavrinEasing extends it)
  void Start() override;     // the OnStart trigger

  void InitiateTween();
  void Execute(bool ignoreTimescale);
  void OnTweenComplete();
  sw::Routine EnumExecute(bool ITS);

 protected:
  void EnableStep();  // the inherited step a derived class calls from its own OnEnable
};

class EaseAnimator : public sw::Component {
 public:
  AnimatorPlayTrigger play = AnimatorPlayTrigger::OnCall;
  std::vector<sw::Ref<EaseAnimation>> animations;
  sw::Event onComplete;

  template <class S>
  static void Describe(S& s) {
    s.field("play", &EaseAnimator::play)
        .field("animations", &EaseAnimator::animations)
        .field("onComplete", &EaseAnimator::onComplete)
        .op("PlayAll", &EaseAnimator::PlayAll);
  }

  void OnEnable() override;
  void Start() override;
  void Play(int i, bool ignoreTimescale);
  void PlayAll() { Play(-1, true); }
  // How long after a cascade play its onComplete fires: the last entry's duration and
  // accumulated delay, plus half a second. Read right after Play(-1, ...).
  float CompletionWait() const;

 private:
  sw::Routine OnCompleteListener();
};

}  // namespace game
