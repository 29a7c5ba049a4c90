// Scene objects: a name, a tag, an active flag, a transform hierarchy and components.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/fmath.h"
#include "platform/base/math.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"

namespace sw {

// An object's placement in the world taken once, to carry several points between its axes and
// the world's with exactly the arithmetic of TransformPoint and InverseTransformPoint. The empty
// frame is the world's own: points pass unchanged.
struct WorldFrame {
  bool placed = false;
  Vec3 origin, scale{1, 1, 1};
  float turn = 0;  // radians

  Vec3 ToWorld(Vec3 p) const {
    if (!placed) return p;
    float c, sn;
    CosSin(turn, c, sn);
    float x = p.x * scale.x, y = p.y * scale.y;
    return {origin.x + x * c - y * sn, origin.y + x * sn + y * c, origin.z + p.z * scale.z};
  }
  Vec3 ToLocal(Vec3 w) const {
    if (!placed) return w;
    float c, sn;
    CosSin(-turn, c, sn);
    Vec3 d = w - origin;
    float x = d.x * c - d.y * sn, y = d.x * sn + d.y * c;
    return {Over(x, scale.x), Over(y, scale.y), Over(d.z, scale.z)};
  }

  // v / s, nothing on a flat axis. An unscaled axis skips the division: v / 1 is exactly v.
  static float Over(float v, float s) { return s == 1.0f ? v : (s != 0 ? v / s : 0); }
  // Nearly nothing in this game is turned, and there the sine and cosine are skipped:
  // cos(±0) is exactly 1 and sin(±0) exactly ±0, what the calls return.
  static void CosSin(float r, float& c, float& sn) {
    if (r == 0.0f) {
      c = 1.0f;
      sn = r;
      return;
    }
    c = fm::Cos(r);
    sn = fm::Sin(r);
  }
};

class Object;
class Collider;

// One of an object's local placements (position, Euler rotation, scale): it reads as a Vec3 (`.x`
// too) and is written whole (`o.localPosition = {x, y, z}`), and every write that changes it
// marks its object moved, so that the engine knows what moved since it last looked (the
// contacts refile only the shapes at or under what moved).
class Placement {
 public:
  Placement(Object* owner, Vec3 v) : v_(v), owner_(owner) {}
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement& o) { return *this = o.v_; }
  inline Placement& operator=(const Vec3& v);
  operator const Vec3&() const { return v_; }
  const Vec3& value() const { return v_; }
  Vec3 operator+(Vec3 o) const { return v_ + o; }
  Vec3 operator-(Vec3 o) const { return v_ - o; }
  Vec3 operator*(float k) const { return v_ * k; }
  bool operator==(const Vec3& o) const { return v_ == o; }

  union {
    Vec3 v_;
    struct {
      const float x, y, z;  // read one axis; write the whole (they share the Vec3's place)
    };
  };

 private:
  Object* owner_;
};

class Object : public Lifetime {
 public:
  explicit Object(std::string name = "Object");
  ~Object();

  std::string name;
  std::string tag;
  uint64_t instanceId() const { return id_; }

  // Transform. Rotation is Euler degrees; only z turns sprites in this 2D game.
  Placement localPosition{this, {}};
  Placement localEuler{this, {}};
  Placement localScale{this, {1, 1, 1}};
  // Set by every change of a placement or of the parent; cleared by the engine when it has
  // looked (World::TakeMoved).
  bool moved() const { return moved_; }
  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  void SetParent(Object* p, bool worldPositionStays = true);
  Vec3 position() const {  // world
    return parent_ ? parent_->Frame().ToWorld(localPosition) : localPosition;
  }
  void SetPosition(Vec3 world) {
    localPosition = parent_ ? parent_->Frame().ToLocal(world) : world;
  }
  float worldRotationZ() const;
  Vec3 lossyScale() const;
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  WorldFrame Frame() const;  // this object's axes in the world
  // The axes its local position is measured in: the parent's, or the world's. A component that
  // reads, moves and reads back its object in one go takes this once instead of walking the
  // parents for each `position()` and `SetPosition()`.
  WorldFrame ParentFrame() const { return parent_ ? parent_->Frame() : WorldFrame{}; }
  void Translate(Vec3 delta) { SetPosition(position() + delta); }
  void RotateZ(float degrees) { localEuler = {localEuler.x, localEuler.y, localEuler.z + degrees}; }
  std::string Path() const;  // "Canvas/Hearts/Heart0"
  Object* Find(const std::string& relativePath) const;

  // Active state.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void SetActive(bool a);
  bool persistent() const { return persistent_; }
  bool destroyed() const { return destroyed_; }

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Object* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (Object* ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  Component* GetComponentByName(const std::string& typeName, int index = 0) const;

  // Adds a component; on an object active in the hierarchy it is awoken and enabled at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> c, bool activate = true);

 private:
  friend class World;
  friend class Component;
  friend class Placement;
  void NoteMoved();  // onto the world's list of what moved
  bool moved_ = false;
  friend class Physics;
  Collider* shapes_ = nullptr;  // its trigger shapes, for the contacts to file
  uint64_t id_;
  bool active_ = true;
  bool persistent_ = false;
  bool destroyed_ = false;     // it, or one above it, is destroyed at the end of this frame
  bool destroyAsked_ = false;  // itself (World::Destroy)
  bool constructing_ = false;  // being built by the scene loader: no lifecycle calls yet
  bool removed_ = false;       // destroyed and unlinked: the world frees it at its next sweep
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

Placement& Placement::operator=(const Vec3& v) {
  // Bit for bit: a write of the same value (a camera held still) moves nothing.
  if (std::memcmp(&v_, &v, sizeof(Vec3)) != 0) {
    v_ = v;
    if (!owner_->moved_) owner_->NoteMoved();
  }
  return *this;
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace sw
