// The world: every live object, the lifecycle calls, the frame loop and scene changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/object.h"
#include "platform/time/routine.h"

namespace sw {

class TweenEngine;
struct InputFrame;  // device/input_state.h: a frame's input, as the frame driver hands it on
class Physics;

// The steps of one frame. kFrameOrder is the only frame order: World::Frame runs it, and the
// engine's tests hold it.
enum class FrameStep : uint8_t {
  Clocks,        // game and real time advance by the one step; frameCount counts it; the step log
                 // records the step and forgets what no sleeper holds
  Input,         // the backend's input frame becomes what Input reads
  HostMessages,  // what the host sent since the last frame reaches its objects
  Pointer,       // presses and releases reach the interface's buttons, then scripted clicks
  WakeForContacts,    // routines asleep near the camera or a body wake (resumed at once), so that
                      // what the character can touch is where it would be
  Contacts,           // trigger contacts begun since the last frame: OnTriggerEnter on both sides
  Starts,             // Start of every component enabled before this step (later ones: next frame)
  WakeForUpdates,     // components asleep near the camera or a body, or whose time has come, wake
                      // (OnWake) and rejoin the updates; those that fell asleep leave them
  Updates,            // Update, in creation order
  Routines,           // next-frame, timed and predicate waits, in start order
  Tweens,             // every tween, game-time and real-time
  LateUpdates,        // LateUpdate: after everything else of the frame has moved
  WakeForEndOfFrame,  // routines asleep near a watcher wake and take their turn in the next step
  EndOfFrame,         // end-of-frame waits: the camera and the birds take their places here
  FrameTrace,         // the frame's trace line (--trace-frames)
  Destroys,           // objects and components destroyed this frame: OnDisable, OnDestroy, freed
  WakeForPicture,     // components and routines asleep near where the camera came wake, so that
                      // the picture shows them as they are
  Draw,               // the picture: after the end-of-frame moves and the destroys, so it shows
                      // the frame as it ended
  SceneLoad,  // a requested scene replaces the current one: awake and enabled now, it starts
              // next frame, so its first picture shows it after its Starts
};

inline constexpr FrameStep kFrameOrder[] = {
    FrameStep::Clocks,
    FrameStep::Input,
    FrameStep::HostMessages,
    FrameStep::Pointer,
    FrameStep::WakeForContacts,
    FrameStep::Contacts,
    FrameStep::Starts,
    FrameStep::WakeForUpdates,
    FrameStep::Updates,
    FrameStep::Routines,
    FrameStep::Tweens,
    FrameStep::LateUpdates,
    FrameStep::WakeForEndOfFrame,
    FrameStep::EndOfFrame,
    FrameStep::FrameTrace,
    FrameStep::Destroys,
    FrameStep::WakeForPicture,
    FrameStep::Draw,
    FrameStep::SceneLoad,
};

class World {
 public:
  static World& Get();

  // Objects.
  Object* CreateObject(const std::string& name, Object* parent = nullptr);
  // An object whose components get no lifecycle calls until ActivateBuilt (scene loading).
  Object* CreateDormant(const std::string& name, Object* parent = nullptr);
  void Destroy(Object* o);     // at the end of the frame
  void Destroy(Component* c);  // at the end of the frame
  void DontDestroyOnLoad(Object* o);
  Object* FindWithTag(const std::string& tag) const;  // active objects only
  Object* FindByName(const std::string& name) const;  // active objects only
  Object* FindByPath(const std::string& path) const;  // any object, "Root/Child/…"
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  std::vector<Object*> Roots() const;
  template <class T>
  T* FindObjectOfType() const {
    for (auto& o : objects_)
      if (!o->destroyed() && o->activeInHierarchy())
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (!o->destroyed() && o->activeInHierarchy())
        for (auto* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }

  // Scenes. A load requested during a frame happens at its end.
  void LoadScene(const std::string& name);
  void LoadSceneNow(const std::string& name);  // outside a frame: start-up and tests
  const std::string& activeScene() const { return activeScene_; }
  bool loadPending() const { return !pendingLoad_.empty(); }
  // Builds a scene's objects, not yet awake, into `roots`; set by the scene loader. On false the
  // partly built objects in `roots` are thrown away and the current scene stays.
  std::function<bool(const std::string& name, std::vector<Object*>& roots, std::string* error)>
      sceneBuilder;
  // Awakes and enables objects built by the scene loader (a scene or a template instance).
  void ActivateBuilt(const std::vector<Object*>& roots);
  void DiscardBuilt(const std::vector<Object*>& roots);

  // One frame: the steps of kFrameOrder, each once, in that order.
  void Frame(double dt, const InputFrame& input);
  // The Pointer step's scripted clicks of a headless run, after the pointer's own routing.
  std::function<void()> inputHook;
  // The Draw step: the backend builds its picture here (sw::BuildDrawList). Unset: no picture.
  std::function<void()> drawStep;

  // Changes whenever an object is reparented, activated or deactivated, destroyed, or gains or
  // loses a component: a set gathered from a tree stays right while this stays the same.
  uint64_t treeVersion() const { return treeVersion_; }
  void TreeChanged() { ++treeVersion_; }

  TweenEngine& tweens() { return *tweens_; }

  // Sleeping components and routines (component.h, routine.h). WakeAll wakes every one now,
  // each exactly where it would have been (a dump of the world shows every object as it is).
  void WakeAll();
  size_t SleeperCount() const {
    return sleepers_.size() + sleepersByTime_.size() + routines_.SleeperCount();
  }
  // The one log of past steps: what every sleeper, and every far record, is told from.
  const StepLog& steps() const { return steps_; }
  StepLog& steps() { return steps_; }

  // The objects whose placement (or parent) changed since the last TakeMoved, each once, their
  // marks cleared: what moved with them is their subtrees.
  void TakeMoved(std::vector<Object*>& out);

  // Back to an empty world and fresh clocks (tests).
  void Reset();

  RoutineScheduler& routines() { return routines_; }
  Physics& physics() { return *physics_; }
  // The heights that wake sleepers: the camera's, then each body's. False without a camera.
  bool Watchers(std::vector<Watcher>& out);

 private:
  // Lifecycle plumbing: Object and Component call these, nothing else does.
  friend class Object;
  friend class Component;
  void Register(Component* c);
  void ActivateTree(Object* o);
  void DeactivateTree(Object* o);
  void AwakeAndEnable(Component* c);
  void EnableComponent(Component* c);
  void FinishConstruction(Object* o);  // objects built, fields filled
  void NoteMoved(Object* o) { moved_.push_back(o); }
  void MarkDoomed(Object* o);  // after a reparent: doomed with its new parent, or no more
  void SleepComponent(Component* c, Sleeper band, double time);
  void WakeComponent(Component* c);  // OnWake now; back in the per-frame list at the next update
  void Unfile(Component* c);         // out of the sleepers, without waking

  World();
  ~World();
  void RunStep(FrameStep step, double dt, const InputFrame& input);
  void RunStarts();
  void ProcessDestroys();
  void DestroyNow(Object* o);
  void LastHooks(Component* c);  // OnDisable and OnDestroy of a component that goes
  void UnloadScene();
  void Sweep();   // drops destroyed objects and components from every list and frees them
  void Relist();  // the sleepers out of, the woken into the list
  void WakeNear(bool components, bool routines);

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Component*> components_;  // creation order; only kinds with a per-frame hook
  std::vector<Component*> pendingStart_;
  std::vector<Object*> pendingDestroyObjects_;
  std::vector<Component*> pendingDestroyComponents_;
  std::vector<std::unique_ptr<Component>> deadComponents_;  // destroyed, freed by Sweep
  bool swept_ = false;                                      // something waits for Sweep
  Sleepers sleepers_;                                       // components, by height
  std::multimap<double, Component*> sleepersByTime_;        // components, by game time
  std::vector<Component*> woken_;  // awake again, back in the list at the next update step
  std::vector<Component*> waking_;
  std::vector<Sleepers::Place> near_;
  std::vector<Watcher> watchers_;
  StepLog steps_;
  std::vector<Object*> moved_;
  bool unlist_ = false;  // a listed component fell asleep
  uint64_t nextOrder_ = 0;
  int64_t lastUpdates_ = 0;  // the frame whose update step ran last (or runs now)
  uint64_t treeVersion_ = 0;
  std::string activeScene_;
  std::string pendingLoad_;
  bool inFrame_ = false;
  RoutineScheduler routines_;
  std::unique_ptr<TweenEngine> tweens_;
  std::unique_ptr<Physics> physics_;
};

// Making and removing objects without going through World::Get().
Object* Instantiate(const std::string& templateName, Vec3 position, Object* parent = nullptr);
inline void Destroy(Object* o) { World::Get().Destroy(o); }
inline void DontDestroyOnLoad(Object* o) { World::Get().DontDestroyOnLoad(o); }

}  // namespace sw
