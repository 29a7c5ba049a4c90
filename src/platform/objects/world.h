// The world: every live object, the lifecycle calls, the frame loop and scene changes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/device/input_state.h"
#include "platform/objects/object.h"
#include "platform/time/routine.h"

namespace sw {

class TweenEngine;
class Physics;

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
  std::function<void(const std::string& name)> onSceneLoaded;  // for the trace

  // One frame: input, contacts, starts, updates, routines, tweens, late updates, render,
  // end-of-frame waits, destroys, pending scene load. This is the only frame order.
  void Frame(double dt, const InputFrame& input);
  std::function<void()> renderHook;
  std::function<void()> inputHook;  // scripted clicks of a headless run, after pointer routing  //
                                    // between late update and the end-of-frame waits

  RoutineScheduler& routines() { return routines_; }
  TweenEngine& tweens() { return *tweens_; }
  Physics& physics() { return *physics_; }

  // Back to an empty world and fresh clocks (tests).
  void Reset();

  // Lifecycle plumbing used by Object and Component.
  void Register(Component* c);
  void ActivateTree(Object* o);
  void DeactivateTree(Object* o);
  void AwakeAndEnable(Component* c);
  void EnableComponent(Component* c);
  void FinishConstruction(Object* o);  // scene loader: objects built, fields filled

 private:
  World();
  ~World();
  void RunStarts();
  void ProcessDestroys();
  void DestroyNow(Object* o);
  void UnloadScene();
  void Sweep();  // drops destroyed objects and components from every list and frees them

  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Component*> components_;  // creation order; only kinds with a per-frame hook
  std::vector<Component*> pendingStart_;
  std::vector<Object*> pendingDestroyObjects_;
  std::vector<Component*> pendingDestroyComponents_;
  std::vector<std::unique_ptr<Component>> deadComponents_;  // destroyed, freed by Sweep
  bool swept_ = false;                                      // something waits for Sweep
  std::string activeScene_;
  std::string pendingLoad_;
  RoutineScheduler routines_;
  std::unique_ptr<TweenEngine> tweens_;
  std::unique_ptr<Physics> physics_;
};

// Free helpers in the engine's usual names.
Object* Instantiate(const std::string& templateName, Vec3 position, Object* parent = nullptr);
inline void Destroy(Object* o) { World::Get().Destroy(o); }
inline void DontDestroyOnLoad(Object* o) { World::Get().DontDestroyOnLoad(o); }

}  // namespace sw
