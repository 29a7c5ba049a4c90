/*
 * Handles a component's enabling, sleeping, routines and delayed calls, with World doing the list
 * keeping and scheduling. Delayed calls are routines as well, started with a flag that lets them
 * outlast KillRoutines, whereas EndRoutines ends both kinds.
 */
#include "platform/objects/component.h"

#include <algorithm>

#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/schema.h"

namespace sw {

Component::~Component() = default;

const char* Component::TypeName() const { return info_ ? info_->name.c_str() : "Component"; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  // Before Awake, during construction or under an inactive parent, only the flag changes and no
  // hook runs.
  if (!awoken_ || !object_ || object_->constructing_ || !object_->activeInHierarchy()) return;
  if (e) {
    World::Get().EnableComponent(this);
  } else if (live_) {
    World::Get().WakeComponent(this);  // told what it missed while it still counts as enabled
    live_ = false;
    OnDisable();
  }
}

void Component::SleepWhileFar(float y, float reach, Watch watch) {
  World::Get().SleepComponent(this, Sleeper{y, reach, watch, this, nullptr, {}}, -1);
}

void Component::SleepUntil(double gameTime) {
  // The clamp keeps the time from going negative, since SleepWhileFar passes -1 in the same place
  // for a sleep without a time.
  World::Get().SleepComponent(this, Sleeper{}, std::max(0.0, gameTime));  // in the past: at once
}

RoutineHandle Component::StartRoutine(Routine r) {
  if (destroyed_ || !object_ || !object_->activeInHierarchy()) return {};
  return RoutineHandle(World::Get().routines().Start(this, std::move(r), false));
}

void Component::StopAllRoutines() { KillRoutines(); }

void Component::KillRoutines() {
  for (RoutineState* s : routines_)
    if (!s->keepOnDeactivate) {
      s->killed = true;
      if (s->asleep && s->scheduler) s->scheduler->sleeperKilled = true;
    }
}

void Component::EndRoutines() {
  // A local's destructor may start another routine here: that one ends too.
  while (!routines_.empty()) {
    // The loop walks a moved-out list, because a routine started meanwhile is added to routines_
    // and could invalidate an iteration over it.
    std::vector<RoutineState*> list = std::move(routines_);
    routines_.clear();
    for (RoutineState* s : list) {
      s->killed = true;
      if (s->asleep && s->scheduler) s->scheduler->sleeperKilled = true;
      s->owner = nullptr;
      // A running routine is still executing in its frame, so it is only marked killed and left
      // without an owner here.
      if (!s->running) s->DestroyFrames();
    }
  }
}

namespace {
Routine InvokeAfter(float seconds, std::function<void()> fn) {
  co_await WaitForSeconds(seconds);
  fn();
}
}  // namespace

void Component::Invoke(std::function<void()> fn, float seconds) {
  if (destroyed_) return;
  World::Get().routines().Start(this, InvokeAfter(seconds, std::move(fn)), true);
}

}  // namespace sw
