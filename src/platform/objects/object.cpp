/*
 * Keeps the transform tree and the active state of objects, and attaches their components. World
 * placement is not stored: position, scale and rotation are worked out through the parents at each
 * call, so a parent's change shows in its children at once. Changes of parent, active flag or
 * components are reported to the world through TreeChanged, moves through NoteMoved.
 */
#include "platform/objects/object.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/objects/world.h"

namespace sw {

namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object(std::string n) : name(std::move(n)), id_(g_nextId++) {}
Object::~Object() = default;

// Callers test moved_ first, so an object is listed once until TakeMoved clears the flag.
void Object::NoteMoved() {
  moved_ = true;
  World::Get().NoteMoved(this);
}

void Object::SetParent(Object* p, bool worldPositionStays) {
  if (p == parent_ || p == this) return;
  World::Get().TreeChanged();
  if (!moved_) NoteMoved();  // its place in the world follows the new parent
  // Read while the old parent still applies; the writes at the end turn them into local values
  // under the new one.
  Vec3 world = position();
  Vec3 worldScale = lossyScale();
  float worldRot = worldRotationZ();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  // The subtree is marked again only when the move changes its fate, as when a child leaves a
  // destroyed parent for a live one.
  if (!removed_ && destroyed_ != (destroyAsked_ || (p && p->destroyed_)))
    World::Get().MarkDoomed(this);
  if (worldPositionStays) {
    SetPosition(world);
    Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
    // World scale 2 under a parent scaled 4 becomes 0.5; a flat parent axis gives 0 instead of
    // dividing by zero.
    localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                  ps.z != 0 ? worldScale.z / ps.z : 0};
    localEuler = {localEuler.x, localEuler.y, worldRot - (p ? p->worldRotationZ() : 0)};
  }
}

float Object::worldRotationZ() const {
  return localEuler.z + (parent_ ? parent_->worldRotationZ() : 0.0f);
}

Vec3 Object::lossyScale() const {
  if (!parent_) return localScale;
  Vec3 ps = parent_->lossyScale();
  return {ps.x * localScale.x, ps.y * localScale.y, ps.z * localScale.z};
}

WorldFrame Object::Frame() const {
  WorldFrame f;
  f.placed = true;
  f.scale = lossyScale();
  f.turn = worldRotationZ() * kDeg2Rad;
  f.origin = position();
  return f;
}

Vec3 Object::TransformPoint(Vec3 p) const { return Frame().ToWorld(p); }

Vec3 Object::InverseTransformPoint(Vec3 w) const { return Frame().ToLocal(w); }

std::string Object::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

// Backtracks among children of the same name: for "A/B", a second A is tried when the first has no
// B. Inactive children match too.
Object* Object::Find(const std::string& rel) const {
  if (rel.empty() || rel == ".") return const_cast<Object*>(this);
  size_t slash = rel.find('/');
  std::string head = rel.substr(0, slash);
  for (Object* c : children_) {
    if (c->name == head && !c->destroyed_) {
      if (slash == std::string::npos) return c;
      if (Object* f = c->Find(rel.substr(slash + 1))) return f;
    }
  }
  return nullptr;
}

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void Object::SetActive(bool a) {
  if (a == active_) return;
  World::Get().TreeChanged();
  if (constructing_) {
    active_ = a;
    return;
  }
  // Under an inactive parent both are false, so the flag changes and no hooks run.
  bool was = activeInHierarchy();
  active_ = a;
  bool now = activeInHierarchy();
  if (was && !now) World::Get().DeactivateTree(this);
  if (!was && now) World::Get().ActivateTree(this);
}

Component* Object::GetComponentByName(const std::string& typeName, int index) const {
  int seen = 0;
  for (auto& c : components_) {
    if (c->destroyed_ || !c->kind_) continue;
    if (IsKindOf(c->kind_, typeName)) {
      if (seen == index) return c.get();
      ++seen;
    }
  }
  return nullptr;
}

Component* Object::AttachComponent(std::unique_ptr<Component> c, bool activate) {
  Component* raw = c.get();
  World::Get().TreeChanged();
  raw->object_ = this;
  // Must precede Register, which reads the kind to decide whether the frame loop visits the
  // component.
  if (!raw->kind_) raw->kind_ = FindKindByType(typeid(*raw));
  components_.push_back(std::move(c));
  World::Get().Register(raw);
  if (activate && !constructing_ && activeInHierarchy()) World::Get().AwakeAndEnable(raw);
  return raw;
}

}  // namespace sw
