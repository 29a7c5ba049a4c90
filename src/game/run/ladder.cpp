#include "run/ladder.h"

#include <algorithm>
#include <cmath>

#include "platform/builtin/components.h"
#include "platform/objects/object.h"
#include "platform/objects/statics.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "player/height_readouts.h"
#include "presentation/ease_animation.h"
#include "run/helper.h"
#include "run/manager.h"

namespace game {

SW_COMPONENT(Ladder);
SW_COMPONENT(CallLadderTop);
SW_COMPONENT(Cloud);

void Ladder::OnEnable() { currExtensionPos = object().position() + sw::Vec3{0, height, 0}; }

void Ladder::Start() {
  // Runs before the label's own start (the label sits below the segment), so the label shows
  // the height given here and not the current one.
  if (Distance* label = fakeDistance.get()) {
    label->fake = true;
    label->myValue = fakeValue;
    label->Show();
    label->Fade();
  }
}

void CallLadderTop::Awake() {
  if (EaseAnimation* c = caller.get()) c->OnPlay.AddListener([this] { BringLadderTop(); });
}

void CallLadderTop::BringLadderTop() {
  if (sw::Object* top = Manager::ladderTop.get())
    if (auto* ease = top->GetComponent<EaseAnimation>()) ease->Execute(false);
}

void Cloud::Start() {
  const float f = sw::Random::Float(0.3f, 1);
  object().localScale = object().localScale * f;
  dir = sw::Random::Value() <= 0.5f ? 1 : -1;
  speed = sw::Random::Float(0.02f, speed);
  sw::Vec3 p = object().position();
  target = {float(dir) * (Helper::_screenLimit.x + 3), p.y, p.z};
}

// A tall tower has well over a hundred of these drifting every frame: the parent's placement is
// taken once for the read, the move and the read back (the same arithmetic as position() and
// SetPosition(), so the same places).
void Cloud::Update() {
  const float dt = sw::Time::deltaTime();
  if (const sw::Camera* cam = sw::Camera::main()) {
    const float camY = cam->object().position().y;
    const float far = 6 * cam->orthographicSize;
    if (asleep_) {
      if (std::fabs(asleepY_ - camY) > far) {
        missed_ += dt;
        SleepWhileFar(asleepY_, far);
        return;
      }
      asleep_ = false;
      CatchUp(missed_);
      missed_ = 0;
    } else {
      const float y = object().position().y;
      if (std::fabs(y - camY) > far) {
        asleep_ = true;
        asleepY_ = y;
        missed_ = dt;
        SleepWhileFar(asleepY_, far);
        return;
      }
    }
  }
  sw::Object& o = object();
  const sw::WorldFrame parent = o.ParentFrame();
  const sw::Vec3 from = parent.ToWorld(o.localPosition);
  o.localPosition = parent.ToLocal(sw::MoveTowards(from, target, speed * sw::Time::deltaTime()));
  const sw::Vec3 p = parent.ToWorld(o.localPosition);
  if (OutOfScreen(p.x)) {
    dir = -dir;
    target = {float(dir) * (Helper::_screenLimit.x + 3), p.y, p.z};
  }
}

// The frames slept through count as they would have one by one (the same sum, bit for bit); the
// way is gone in the next Update, which also looks again whether the camera is near.
void Cloud::OnWake(const sw::MissedSteps& missed) { missed_ = missed.Accumulate(missed_); }

void Cloud::CatchUp(float seconds) {
  sw::Object& o = object();
  const sw::WorldFrame parent = o.ParentFrame();
  sw::Vec3 p = parent.ToWorld(o.localPosition);
  const float edge = Helper::_screenLimit.x + 2;
  if (!(edge > 0) || !(speed > 0) || !(seconds > 0)) return;
  // Back and forth between the two edges: one round is four edge-to-centre widths.
  float way = std::fmod(speed * seconds, 4 * edge);
  for (int turn = 0; turn < 4 && way > 0; ++turn) {
    const float room = std::max(0.0f, dir > 0 ? edge - p.x : p.x + edge);
    if (way <= room) {
      p.x += float(dir) * way;
      break;
    }
    p.x += float(dir) * room;
    way -= room;
    dir = -dir;
  }
  target = {float(dir) * (Helper::_screenLimit.x + 3), p.y, p.z};
  o.localPosition = parent.ToLocal(p);
}

bool Cloud::OutOfScreen(float x) const {
  const float edge = Helper::_screenLimit.x + 2;
  return dir == -1 ? x < -edge : x > edge;
}

bool Cloud::WentOutOfScreen() const { return OutOfScreen(object().position().x); }

}  // namespace game
