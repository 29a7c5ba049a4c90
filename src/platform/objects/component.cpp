/*
 * Switches components on and off, hands their sleeps to the world and starts and ends the routines
 * they own. Kinds are enrolled by C++ type, and a kind's ancestry is followed through that
 * registry one base type at a time. KillRoutines only marks routines, while EndRoutines also cuts
 * them loose from their owner and destroys the frames of those not running.
 */
#include "platform/objects/component.h"

#include <algorithm>
#include <unordered_map>

#include "platform/objects/object.h"
#include "platform/objects/world.h"

namespace sw {

Component::~Component() = default;

namespace {
std::unordered_map<std::type_index, const ComponentKind*>& Kinds() {
  static std::unordered_map<std::type_index, const ComponentKind*> k;  // enrolled at static start
  return k;
}
}  // namespace

void EnrolKind(const ComponentKind* kind) { Kinds()[kind->type] = kind; }

const ComponentKind* FindKindByType(std::type_index t) {
  auto it = Kinds().find(t);
  return it == Kinds().end() ? nullptr : it->second;
}

// The walk ends at a base that is not enrolled; the cap of 16 steps keeps a circular chain of
// bases from looping forever.
bool IsKindOf(const ComponentKind* kind, const std::string& name) {
  for (int guard = 0; kind && guard < 16; ++guard) {
    if (kind->name == name) return true;
    kind = FindKindByType(kind->baseType);
  }
  return false;
}

const char* Component::TypeName() const { return kind_ ? kind_->name.c_str() : "Component"; }

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool e) {
  if (e == enabled_) return;
  enabled_ = e;
  // Here only the flag changes; AwakeAndEnable reads it when the object is activated.
  if (!awoken_ || !object_ || object_->constructing_ || !object_->activeInHierarchy()) return;
  if (e) {
    World::Get().EnableComponent(this);
  } else if (live_) {
    World::Get().WakeComponent(this);  // told what it missed while it still counts as enabled
    // Cleared before the hook, so that deactivating the object from inside OnDisable does not run
    // it twice.
    live_ = false;
    OnDisable();
  }
}

void Component::SleepWhileFar(float y, float reach, Watch watch) {
  // The negative time selects filing by height; 0 or more would file it by time.
  World::Get().SleepComponent(this, Sleeper{y, reach, watch, this, nullptr, {}}, -1);
}

void Component::SleepUntil(double gameTime) {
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
    std::vector<RoutineState*> list = std::move(routines_);
    routines_.clear();
    for (RoutineState* s : list) {
      s->killed = true;
      if (s->asleep && s->scheduler) s->scheduler->sleeperKilled = true;
      s->owner = nullptr;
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
  // Unlike StartRoutine, this accepts an inactive object.
  if (destroyed_) return;
  World::Get().routines().Start(this, InvokeAfter(seconds, std::move(fn)), true);
}

}  // namespace sw
