/*
 * Works out on waking where a tween should end, then on a trigger waits out a delay and drives the
 * object's property to that stored value. InitiateTween has to run before Execute, because the
 * routine reads target without computing it. ReadQuantity and WriteQuantity put the animation
 * types into one vector form. EaseAnimator staggers its entries by overwriting effectiveDelay just
 * before it executes them.
 */
#include "run/ease_animation.h"

#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"

namespace game {

SW_COMPONENT(EaseAnimation);
SW_COMPONENT(EaseAnimator);

namespace {

// What a fade acts on: a canvas group first (a whole panel), else whatever shows the object.
sw::Component* FadeTarget(sw::Object& o) {
  // The order decides which component fades when an object has several. With none of the four the
  // result is null, so a caller that writes must check it.
  if (auto* g = o.GetComponent<sw::CanvasGroup>()) return g;
  if (auto* s = o.GetComponent<sw::SpriteRenderer>()) return s;
  if (auto* i = o.GetComponent<sw::Image>()) return i;
  return o.GetComponent<sw::Text>();
}

sw::Vec3 ReadQuantity(sw::Object& o, AnimType type) {
  switch (type) {
    case AnimType::Rotation:
      return o.localEuler;
    case AnimType::Position:
      return o.localPosition;
    case AnimType::Scale:
    case AnimType::UIscale:
      return o.localScale;
    case AnimType::Anchor:
      if (auto* r = o.GetComponent<sw::RectTransform>())
        return {r->anchoredPosition.x, r->anchoredPosition.y, 0};
      return {};
    case AnimType::fade:
      return {sw::GetAlpha(FadeTarget(o)), 0, 0};
  }
  return {};
}

void WriteQuantity(sw::Object& o, AnimType type, sw::Vec3 v) {
  switch (type) {
    case AnimType::Rotation:
      o.localEuler = v;
      break;
    case AnimType::Position:
      o.localPosition = v;
      break;
    case AnimType::Scale:
    case AnimType::UIscale:
      o.localScale = v;
      break;
    case AnimType::Anchor:
      if (auto* r = o.GetComponent<sw::RectTransform>()) r->anchoredPosition = {v.x, v.y};
      break;
    case AnimType::fade:
      // On a sprite only the alpha changes: SetAlpha leaves red, green and blue alone.
      if (auto* c = FadeTarget(o)) sw::SetAlpha(c, v.x);
      break;
  }
}

// The bounds are the first and last AnimType values; a type added to the enum needs the upper one
// raised.
bool KnownType(AnimType t) { return int(t) >= 0 && int(t) <= 5; }

}  // namespace

void EaseAnimation::Awake() {
  // Derived from the loop type, not read from the scene: a tween without a loop is kept at its
  // end.
  autoKill = loopType != LoopingType::None;
  effectiveDelay = delay;
  InitiateTween();
}

void EaseAnimation::OnEnable() { EnableStep(); }

void EaseAnimation::EnableStep() {
  if (play == PlayTrigger::OnEnable) Execute(true);
}

void EaseAnimation::Start() {
  if (play == PlayTrigger::OnStart) Execute(true);
}

// Settles target from the value the object has at the moment of the call. For To the object stays
// put. For From it jumps to the start at once and target is where it stood: at x 10 with a
// relative vector of 3 it moves to 13 and later tweens back to 10. A second relative call after a
// move counts from the new place.
void EaseAnimation::InitiateTween() {
  if (!KnownType(animType)) return;
  sw::Object& o = object();
  const sw::Vec3 cur = ReadQuantity(o, animType);
  if (direction == AnimDirection::To) {
    // A fade carries its alpha in x and ignores relative.
    if (animType == AnimType::fade)
      target = vector;
    else
      target = relative ? cur + vector : vector;
    return;
  }
  if (animType == AnimType::fade) {
    target = {cur.x, 0, 0};
    WriteQuantity(o, animType, {vector.x, 0, 0});
    return;
  }
  target = cur;
  WriteQuantity(o, animType, relative ? cur + vector : vector);
}

void EaseAnimation::Execute(bool ignoreTimescale) { StartRoutine(EnumExecute(ignoreTimescale)); }

void EaseAnimation::OnTweenComplete() { OnComplete.Invoke(); }

sw::Routine EaseAnimation::EnumExecute(bool ITS) {
  if (ITS)
    co_await sw::WaitForRealSeconds(effectiveDelay);
  else
    co_await sw::WaitForSeconds(effectiveDelay);
  OnPlay.Invoke();
  // OnPlay has fired by now, but an unknown type gets no tween, so OnComplete does not follow.
  if (!KnownType(animType)) {
    effectiveDelay = delay;
    co_return;
  }
  sw::Object* o = &object();
  auto& tweens = sw::World::Get().tweens();
  const AnimType type = animType;
  sw::Tween t;
  switch (type) {
    case AnimType::Rotation:
      t = tweens.Rotate([o]() -> sw::Vec3 { return o->localEuler; },
                        [o](sw::Vec3 v) { o->localEuler = v; }, target, duration);
      break;
    case AnimType::Anchor:
      if (auto* r = o->GetComponent<sw::RectTransform>()) {
        sw::Ref<sw::RectTransform> rr(r);
        t = tweens.To([rr] { return rr ? rr->anchoredPosition : sw::Vec2{}; },
                      [rr](sw::Vec2 v) {
                        if (rr) rr->anchoredPosition = v;
                      },
                      sw::Vec2{target.x, target.y}, duration);
      }
      break;
    case AnimType::fade:
      if (sw::Component* c = FadeTarget(*o)) {
        // The alpha found once: a fade writes it every frame.
        sw::Ref<sw::Component> rc(c);
        float* alpha = sw::AlphaField(c);
        // The Ref is tested on every call because the raw alpha pointer is good only while its
        // component lives. A null alpha pointer reads as 1 and drops writes.
        t = tweens.To([rc, alpha] { return rc ? (alpha ? *alpha : 1.0f) : 0.0f; },
                      [rc, alpha](float a) {
                        if (rc && alpha) *alpha = a;
                      },
                      target.x, duration);
      }
      break;
    default:
      t = tweens.To([o, type] { return ReadQuantity(*o, type); },
                    [o, type](sw::Vec3 v) { WriteQuantity(*o, type, v); }, target, duration);
      break;
  }
  t.Ease(easeType)
      .OnComplete([this] { OnTweenComplete(); })
      .KeepAtEnd(!autoKill)
      .RealTime(ITS)
      .LiveWith(LifetimeToken());
  // The tween engine numbers its loop modes as the scene data does: 1 ping-pong, 2 incremental.
  if (loopType != LoopingType::None) t.Loop(loopTimes, sw::LoopType(int(loopType)));
  // A tween kept after its end does nothing more once it is no longer the animation's own: those
  // that ended are let go, so a hint told to hide on every frame of a long press costs no more
  // than one.
  if (!autoKill) {
    if (myTween.IsActive()) earlierTweens.push_back(myTween);
    // A finished tween is killed and dropped, an inactive one is just dropped, and one still
    // running stays listed.
    std::erase_if(earlierTweens, [](sw::Tween& e) {
      if (!e.IsComplete()) return !e.IsActive();
      e.Kill(false);
      return true;
    });
  }
  myTween = t;
  // A cascade's delay holds for one run; the next Execute on its own waits the plain delay again.
  effectiveDelay = delay;
}

void EaseAnimator::OnEnable() {
  if (play == AnimatorPlayTrigger::OnEnable) Play(-1, true);
}

void EaseAnimator::Start() {
  if (play == AnimatorPlayTrigger::OnStart) Play(-1, true);
}

void EaseAnimator::Play(int i, bool ignoreTimescale) {
  if (i == -1) {
    float sum = 0;
    // Delays add up: entries with 0.2, 0.3 and 0.1 start at 0.2, 0.5 and 0.6 seconds. A null or
    // inactive entry is skipped and adds nothing. effectiveDelay must be set before Execute, whose
    // routine waits on it.
    for (auto& ref : animations) {
      EaseAnimation* a = ref.get();
      if (!a || !a->object().activeSelf()) continue;
      sum += a->delay;
      a->effectiveDelay = sum;
      a->Execute(ignoreTimescale);
    }
    StartRoutine(OnCompleteListener());
    return;
  }
  if (i < 0 || i >= int(animations.size())) return;
  EaseAnimation* a = animations[i].get();
  if (a && a->object().activeSelf()) a->Execute(ignoreTimescale);
}

float EaseAnimator::CompletionWait() const {
  // Timed from the last entry, whatever its state.
  float wait = 0.5f;
  // A last entry with duration 0.5 and effectiveDelay 0.6 gives 1.6 seconds; an empty list or a
  // null last entry leaves 0.5.
  if (!animations.empty())
    if (const EaseAnimation* last = animations.back().get())
      wait += last->duration + last->effectiveDelay;
  return wait;
}

sw::Routine EaseAnimator::OnCompleteListener() {
  // Read now, after the cascade set the delays.
  co_await sw::WaitForSeconds(CompletionWait());
  onComplete.Invoke();
}

}  // namespace game
