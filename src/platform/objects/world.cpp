#include "platform/objects/world.h"

#include <algorithm>
#include <cmath>

#include "platform/base/check.h"
#include "platform/base/log.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"

namespace sw {

Object* World::CreateObject(const std::string& name, Object* parent) {
  objects_.push_back(std::make_unique<Object>(name));
  Object* o = objects_.back().get();
  if (parent) o->SetParent(parent, false);
  return o;
}

Object* World::CreateDormant(const std::string& name, Object* parent) {
  Object* o = CreateObject(name, parent);
  o->constructing_ = true;
  return o;
}

void World::Register(Component* c) {
  // Kinds without Update or LateUpdate of their own never need the frame loop's visit.
  const ComponentKind* kind = c->kind();
  if (!kind || kind->updates || kind->lateUpdates) {
    c->order_ = ++nextOrder_;
    c->listed_ = true;
    components_.push_back(c);
  }
}

void World::SleepComponent(Component* c, Sleeper band, double time) {
  // Only kinds in the per-frame list have anything to sleep through; a disabled one is out of
  // it already.
  if (c->order_ == 0 || !c->live_ || c->destroyed_ || !Sleeping::allowed) return;
  // Somewhere that is no height, or no time: it stays awake (and filed nowhere).
  if (time >= 0 ? !std::isfinite(time) : !(std::isfinite(band.y) && band.reach >= 0)) return;
  Unfile(c);
  c->asleep_ = true;
  c->accountedUpTo_ = lastUpdates_;
  steps_.Hold(c->accountedUpTo_);
  if (time >= 0) {
    c->sleepsByTime_ = true;
    c->timePlace_ = sleepersByTime_.emplace(time, c);
  } else {
    c->place_ = sleepers_.Add(band);
  }
  if (c->listed_) unlist_ = true;
}

void World::Unfile(Component* c) {
  if (!c->asleep_) return;
  if (c->sleepsByTime_)
    sleepersByTime_.erase(c->timePlace_);
  else
    sleepers_.Remove(c->place_);
  c->sleepsByTime_ = false;
  c->asleep_ = false;
  steps_.Release(c->accountedUpTo_);
}

void World::WakeComponent(Component* c) {
  if (!c->asleep_) return;
  Unfile(c);
  if (!c->listed_) woken_.push_back(c);
  c->OnWake(MissedSteps(steps_, c->accountedUpTo_, lastUpdates_));
}

void World::WakeNear(bool components, bool routines) {
  const bool some = (components && (!sleepers_.empty() || !sleepersByTime_.empty())) ||
                    (routines && routines_.SleeperCount() > 0);
  if (!some) return;
  const bool watched = Watchers(watchers_);  // without a camera nothing is far
  if (components) {
    const double now = Time::timeAsDouble();
    waking_.clear();
    for (auto it = sleepersByTime_.begin(); it != sleepersByTime_.end() && it->first <= now; ++it)
      waking_.push_back(it->second);
    if (watched) {
      sleepers_.Near(watchers_, near_);
      for (Sleepers::Place p : near_) waking_.push_back(p->second.component);
    } else {
      for (auto& [y, s] : sleepers_.all()) waking_.push_back(s.component);
    }
    std::sort(waking_.begin(), waking_.end(),
              [](const Component* a, const Component* b) { return a->order_ < b->order_; });
    // By pointer: a wake may wake another (one disabled in an OnWake) and move its filing.
    for (Component* c : waking_) WakeComponent(c);
  }
  if (routines) {
    if (watched)
      routines_.WakeNear(watchers_);
    else
      routines_.WakeAll();
  }
}

void World::Relist() {
  if (unlist_) {
    unlist_ = false;
    size_t keep = 0;
    for (Component* c : components_) {
      if (c->asleep_)
        c->listed_ = false;
      else
        components_[keep++] = c;
    }
    components_.resize(keep);
  }
  WakeNear(true, false);
  if (woken_.empty()) return;
  // Back in creation order: the list is kept sorted by it.
  const size_t mid = components_.size();
  for (Component* c : woken_)
    if (!c->listed_ && !c->asleep_ && !c->destroyed_) {
      c->listed_ = true;
      components_.push_back(c);
    }
  woken_.clear();
  auto byOrder = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
  std::sort(components_.begin() + long(mid), components_.end(), byOrder);
  std::inplace_merge(components_.begin(), components_.begin() + long(mid), components_.end(),
                     byOrder);
}

void World::TakeMoved(std::vector<Object*>& out) {
  out.clear();
  out.swap(moved_);
  for (Object* o : out) o->moved_ = false;
}

void World::WakeAll() {
  waking_.clear();
  for (auto& [y, s] : sleepers_.all()) waking_.push_back(s.component);
  for (auto& [t, c] : sleepersByTime_) waking_.push_back(c);
  std::sort(waking_.begin(), waking_.end(),
            [](const Component* a, const Component* b) { return a->order_ < b->order_; });
  for (Component* c : waking_) WakeComponent(c);
  routines_.WakeAll();
}

void World::AwakeAndEnable(Component* c) {
  if (c->destroyed_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (c->enabled_ && !c->live_ && !c->destroyed_ && c->object_->activeInHierarchy())
    EnableComponent(c);
}

void World::EnableComponent(Component* c) {
  SW_ASSERT(c->awoken_ && !c->live_ && !c->destroyed_,
            "a component is enabled before its Awake, twice, or once destroyed");
  c->live_ = true;
  c->OnEnable();
  if (!c->started_ && !c->wantsStart_) {
    c->wantsStart_ = true;
    pendingStart_.push_back(c);
  }
}

void World::ActivateTree(Object* o) {
  if (o->destroyed_ || o->constructing_) return;
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < o->components_.size(); ++i) {
    if (!o->activeInHierarchy()) return;
    AwakeAndEnable(o->components_[i].get());
  }
  for (size_t i = 0; i < o->children_.size(); ++i) {
    Object* ch = o->children_[i];
    if (ch->active_ && o->activeInHierarchy()) ActivateTree(ch);
  }
}

void World::DeactivateTree(Object* o) {
  for (size_t i = 0; i < o->components_.size(); ++i) {
    Component* c = o->components_[i].get();
    c->KillRoutines();
    WakeComponent(c);  // told what it missed while it still counts as enabled
    if (c->live_) {
      c->live_ = false;
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < o->children_.size(); ++i)
    if (o->children_[i]->active_) DeactivateTree(o->children_[i]);
}

void World::FinishConstruction(Object* o) {
  o->constructing_ = false;
  for (Object* ch : o->children_) FinishConstruction(ch);
}

void World::Destroy(Object* o) {
  if (!o || o->destroyAsked_ || o->removed_) return;
  o->destroyAsked_ = true;
  TreeChanged();
  pendingDestroyObjects_.push_back(o);
  // Marked at once so that finds and updates skip it for the rest of the frame.
  std::vector<Object*> stack{o};
  while (!stack.empty()) {
    Object* x = stack.back();
    stack.pop_back();
    x->destroyed_ = true;
    for (Object* ch : x->children_) stack.push_back(ch);
  }
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  pendingDestroyComponents_.push_back(c);
}

void World::MarkDoomed(Object* o) {
  // An object is doomed with its parent: taken out from under a destroyed one it lives on, put
  // under one it goes with it (the end of the frame destroys the children it then has).
  std::vector<Object*> stack{o};
  while (!stack.empty()) {
    Object* x = stack.back();
    stack.pop_back();
    x->destroyed_ = x->destroyAsked_ || (x->parent_ && x->parent_->destroyed_);
    for (Object* ch : x->children_) stack.push_back(ch);
  }
}

void World::DontDestroyOnLoad(Object* o) {
  if (!o) return;
  while (o->parent_) o = o->parent_;  // survives with its whole tree
  o->persistent_ = true;
}

void World::LastHooks(Component* c) {
  Unfile(c);
  if (c->live_) {
    c->live_ = false;
    c->OnDisable();
  }
  if (c->awoken_) c->OnDestroy();
  c->destroyed_ = true;
  c->EndLifetime();
}

void World::DestroyNow(Object* o) {
  // Children first, then the object's own components: their routines end before any hook runs,
  // while the whole object is there for the routines' locals.
  while (!o->children_.empty()) DestroyNow(o->children_.back());
  for (auto& c : o->components_) c->EndRoutines();
  for (auto& c : o->components_) LastHooks(c.get());
  if (o->parent_) {
    // Children go last first, so the one sought is nearly always at the back.
    auto& sib = o->parent_->children_;
    auto it = std::find(sib.rbegin(), sib.rend(), o);
    if (it != sib.rend()) sib.erase(std::next(it).base());
    o->parent_ = nullptr;
  }
  o->destroyed_ = true;
  o->EndLifetime();
  TreeChanged();
  if (!o->removed_) {
    // Unlinked now, freed by the next Sweep: the lists that point at it are compacted once for
    // every object destroyed, not searched for each. Routines the last hooks started end too,
    // while the object is still whole.
    o->removed_ = true;
    for (auto& c : o->components_) c->EndRoutines();
    swept_ = true;
  }
}

void World::Sweep() {
  if (!swept_) return;
  swept_ = false;
  // Destroyed components (on their own or with their object) leave the per-frame lists first;
  // they are still in memory here.
  auto gone = [](Component* c) { return c->destroyed_; };
  components_.erase(std::remove_if(components_.begin(), components_.end(), gone),
                    components_.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), gone),
                      pendingStart_.end());
  woken_.erase(std::remove_if(woken_.begin(), woken_.end(), gone), woken_.end());
  pendingDestroyComponents_.erase(
      std::remove_if(pendingDestroyComponents_.begin(), pendingDestroyComponents_.end(), gone),
      pendingDestroyComponents_.end());
  pendingDestroyObjects_.erase(
      std::remove_if(pendingDestroyObjects_.begin(), pendingDestroyObjects_.end(),
                     [](Object* o) { return o->removed_; }),
      pendingDestroyObjects_.end());
  moved_.erase(std::remove_if(moved_.begin(), moved_.end(), [](Object* o) { return o->removed_; }),
               moved_.end());
  // The objects keep their creation order; the removed ones are freed, newest first, so that a
  // child goes before the parent it was made under.
  std::vector<std::unique_ptr<Object>> dead;
  size_t keep = 0;
  for (size_t i = 0; i < objects_.size(); ++i) {
    if (objects_[i]->removed_)
      dead.push_back(std::move(objects_[i]));
    else
      objects_[keep++] = std::move(objects_[i]);
  }
  objects_.resize(keep);
  while (!dead.empty()) dead.pop_back();
  deadComponents_.clear();
}

void World::ProcessDestroys() {
  while (!pendingDestroyComponents_.empty()) {
    auto list = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (Component* c : list) {
      if (c->destroyed_) continue;
      Object* o = c->object_;
      if (!o || o->destroyed_) continue;
      auto it = std::find_if(o->components_.begin(), o->components_.end(),
                             [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
      if (it == o->components_.end()) continue;
      c->EndRoutines();
      LastHooks(c);
      c->EndRoutines();
      TreeChanged();
      // Off the object now, freed by the sweep once no list points at it.
      deadComponents_.push_back(std::move(*it));
      o->components_.erase(it);
      swept_ = true;
    }
  }
  while (!pendingDestroyObjects_.empty()) {
    auto list = std::move(pendingDestroyObjects_);
    pendingDestroyObjects_.clear();
    // Every object listed is still in memory until the sweep below.
    for (Object* o : list)
      if (!o->removed_) DestroyNow(o);
  }
  Sweep();
}

Object* World::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

Object* World::FindByName(const std::string& name) const {
  for (auto& o : objects_)
    if (!o->destroyed_ && o->name == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

Object* World::FindByPath(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->destroyed_ || o->parent_ || o->name != head) continue;
    if (slash == std::string::npos) return o.get();
    if (Object* f = o->Find(path.substr(slash + 1))) return f;
  }
  return nullptr;
}

std::vector<Object*> World::Roots() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (!o->parent_ && !o->destroyed_) out.push_back(o.get());
  return out;
}

void World::LoadScene(const std::string& name) { pendingLoad_ = name; }

void World::UnloadScene() {
  std::vector<Object*> doomed;
  for (auto& o : objects_)
    if (!o->parent_ && !o->persistent_ && !o->constructing_) doomed.push_back(o.get());
  for (Object* o : doomed) Destroy(o);
  ProcessDestroys();
}

void World::ActivateBuilt(const std::vector<Object*>& roots) {
  for (Object* r : roots) FinishConstruction(r);
  for (Object* r : roots)
    if (!r->destroyed_ && r->activeInHierarchy()) ActivateTree(r);
}

void World::DiscardBuilt(const std::vector<Object*>& roots) {
  for (Object* r : roots) {
    FinishConstruction(r);
    DestroyNow(r);  // never awoken: no hooks run
  }
  Sweep();
}

void World::LoadSceneNow(const std::string& name) {
  if (!sceneBuilder) return;
  std::string err;
  // Built aside first: a scene that fails to build leaves the current one in place.
  std::vector<Object*> roots;
  if (!sceneBuilder(name, roots, &err)) {
    DiscardBuilt(roots);
    Debug::Tell(LogLevel::Error, "cannot load scene \"" + name + "\": " + err);
    return;
  }
  UnloadScene();
  activeScene_ = name;
  Trace::Emit("scene", {{"name", name}});
  ActivateBuilt(roots);
}

void World::RunStarts() {
  // Components enabled during this step start next frame.
  auto list = std::move(pendingStart_);
  pendingStart_.clear();
  for (Component* c : list) {
    if (c->destroyed_ || c->started_) continue;
    if (!c->live_) {  // disabled before it could start: waits for its next enabling
      c->wantsStart_ = false;
      continue;
    }
    c->wantsStart_ = false;
    SW_ASSERT(c->awoken_ && c->object_, "a component starts before its Awake or without an object");
    c->started_ = true;
    c->Start();
  }
}

}  // namespace sw
