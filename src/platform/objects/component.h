// The base of every behaviour: lifecycle hooks in the engine's order, routines and timed calls.
//
// Lifecycle (the frame order is kFrameOrder in world.h):
//   Awake      once, when the object is first active in the hierarchy (at once on creation)
//   OnEnable   each time it becomes active and enabled; OnDisable on the way back
//   Start      once, before its first Update (objects made during a frame: the next frame)
//   Update / LateUpdate every frame while active and enabled, after Start
//   OnTriggerEnter when one of its object's trigger shapes starts to overlap another
//   OnDestroy  at the end of the frame in which it (or its object) was destroyed
//   OnWake     woken from a sleep (below), with the frames it missed
//
// Sleeping: a component with nothing to do while it is far from where the game is played leaves
// the per-frame list (no Update, no LateUpdate) and costs nothing a frame. SleepWhileFar wakes it
// when the main camera (with Watch::CameraAndBodies: or a body) comes within `reach` of height
// `y` (|y - watcher| <= reach), checked at the start of the update step and before the picture;
// SleepUntil at the first update step at or after that game time. The engine may wake it early
// (when it is disabled or deactivated, for a dump of the world): it looks again in its next
// Update and may sleep again. OnWake tells it the update steps it missed (the frames after the
// one it fell asleep in, up to the last update step before it woke), so that it can come out
// exactly where it would have been.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/base/check.h"
#include "platform/base/math.h"
#include "platform/objects/ref.h"
#include "platform/time/routine.h"
#include "platform/time/sleepers.h"
#include "platform/time/step_log.h"

namespace sw {

class Object;
class Component;
struct ComponentInfo;

// What kind a component is, as its class enrols itself in the scene's schema: its name in scene
// data, its class and the class it derives from, and whether it has per-frame hooks. The schema
// adds the fields and operations (ComponentInfo, scene/schema.h); objects need only the kind.
struct ComponentKind {
  std::string name;
  std::type_index type = typeid(void);
  std::type_index baseType = typeid(void);
  // Whether the kind has a per-frame hook of its own: the frame loop visits only those that do.
  bool updates = true, lateUpdates = true;
};
// Enrolled by the schema, once per kind (again when the kind is described again).
void EnrolKind(const ComponentKind* kind);
const ComponentKind* FindKindByType(std::type_index t);  // null: not enrolled
// Whether the kind is `name` or derives from a kind of that name.
bool IsKindOf(const ComponentKind* kind, const std::string& name);

class Component : public Lifetime, public RoutineOwner {
 public:
  virtual ~Component();

  Object& object() const {
    SW_ASSERT(object_, "a component used before it is attached to an object");
    return *object_;
  }
  Object* objectPtr() const { return object_; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;
  const ComponentKind* kind() const { return kind_; }
  inline const ComponentInfo* info() const;  // with its fields and operations: scene/schema.h
  const char* TypeName() const;
  bool destroyed() const { return destroyed_; }

  // Runs at once up to the routine's first wait. Nothing happens on an inactive object.
  RoutineHandle StartRoutine(Routine r);
  void StopAllRoutines();
  // Calls fn after `seconds` of game time (survives deactivation, dies with the component).
  void Invoke(std::function<void()> fn, float seconds);

  template <class T>
  T* GetComponent() const;

  // See the top of this file. Called by the component itself, from its Update or earlier.
  void SleepWhileFar(float y, float reach, Watch watch = Watch::Camera);
  void SleepUntil(double gameTime);
  bool asleep() const { return asleep_; }

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(Object& /*other*/) {}
  virtual void OnDestroy() {}
  virtual void OnWake(const MissedSteps& /*missed*/) {}

 private:
  friend class Object;
  friend class World;
  friend class RoutineScheduler;
  Object* object_ = nullptr;
  const ComponentKind* kind_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable has run without a matching OnDisable
  bool destroyed_ = false;
  bool wantsStart_ = false;
  // Sleeping: out of the world's per-frame list while asleep; filed by height or by time.
  bool listed_ = false;  // in the world's per-frame list
  bool asleep_ = false;
  bool sleepsByTime_ = false;
  uint64_t order_ = 0;         // creation order among the kinds with a per-frame hook
  int64_t accountedUpTo_ = 0;  // the last update step it had
  Sleepers::Place place_;
  std::multimap<double, Component*>::iterator timePlace_;
  void KillRoutines();  // the routines, not the timed calls; their frames go at the frame's end
  // The component is about to go: every routine it owns ends now, frames and all (also those
  // its last hooks started).
  void EndRoutines();
};

}  // namespace sw
