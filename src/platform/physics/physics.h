// Trigger contacts. Shapes sit on objects; a contact begins when a shape on an object with a
// Rigidbody starts to overlap any other shape, and both sides' components hear it once, with
// the other object. Disabled shapes and objects scaled to zero make no contacts.
//
// The shapes are filed by the height of their bound circle, and filed again only when their
// object or one above it moved (World::TakeMoved), so a step looks at the few shapes near the
// bodies, in the order of the shapes' list, instead of at every shape of the tower. A shape's own
// fields (radius, size, points, offset) are read when it is filed: after changing them, call
// ShapeChanged().
//
// The shapes near a body are looked at in the order they were added. Something that keeps a far
// object as a record (a hazard of a tall tower) can keep a place in that order for the shape the
// object would have had (ReserveOrder, when it would have been made) and give it to the shapes of
// the object once it is made (PlaceShapes): its contacts then come in the order they always did.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/objects/component.h"
#include "platform/objects/ref.h"

namespace sw {

// A shape's place in the order of contacts: after shape `after` (by id) and, among the places kept
// after the same shape, by `seq` (0: that shape itself), then by `sub` among one object's shapes.
struct ShapeOrder {
  uint64_t after = 0, seq = 0;
  uint32_t sub = 0;
  auto operator<=>(const ShapeOrder&) const = default;
};

class Collider : public Component {
 public:
  Vec2 offset;
  template <class S>
  static void Describe(S& s) {
    s.field("offset", &Collider::offset);
  }
  void Awake() override;
  void OnDestroy() override;
  // World-space outline: a circle (center, radius) or a convex polygon.
  virtual bool IsCircle() const { return false; }
  virtual void WorldCircle(Vec2& center, float& radius) const;
  virtual void WorldPolygon(std::vector<Vec2>& out) const;
  bool HasArea() const;
  // Radius about the object's origin, in its own units, of a circle holding the whole shape:
  // contacts are only looked for between shapes whose circles meet.
  virtual float LocalExtent() const;
  void ShapeChanged();
  uint64_t colliderId = 0;

 private:
  friend class Physics;
  size_t slot_ = 0;   // its place in the physics' list
  ShapeOrder order_;  // its place in the order of contacts
  bool listed_ = false;
  // Filed by the height of its bound circle's centre, or among those without a finite bound.
  bool filed_ = false, unplaced_ = false;
  std::multimap<float, Collider*>::iterator place_;
  std::multiset<float>::iterator radius_;
  Collider* nextOnObject_ = nullptr;  // the object's other shapes
};

class CircleCollider : public Collider {
 public:
  float radius = 0.5f;
  template <class S>
  static void Describe(S& s) {
    Collider::Describe(s);
    s.field("radius", &CircleCollider::radius);
  }
  bool IsCircle() const override { return true; }
  void WorldCircle(Vec2& center, float& r) const override;
  float LocalExtent() const override;
};

class BoxCollider : public Collider {
 public:
  Vec2 size{1, 1};
  template <class S>
  static void Describe(S& s) {
    Collider::Describe(s);
    s.field("size", &BoxCollider::size);
  }
  void WorldPolygon(std::vector<Vec2>& out) const override;
  float LocalExtent() const override;
};

class PolygonCollider : public Collider {
 public:
  std::vector<Vec2> points;  // convex, local space
  template <class S>
  static void Describe(S& s) {
    Collider::Describe(s);
    s.field("points", &PolygonCollider::points);
  }
  void WorldPolygon(std::vector<Vec2>& out) const override;
  float LocalExtent() const override;
};

// Marks an object whose shapes look for contacts (the character).
class Rigidbody : public Component {
 public:
  template <class S>
  static void Describe(S&) {}
  void Awake() override;
  void OnDestroy() override;
};

bool Overlaps(const Collider& a, const Collider& b);

class Physics {
 public:
  void Add(Collider* c);
  void Remove(Collider* c);
  void AddBody(Rigidbody* b);
  void RemoveBody(Rigidbody* b);
  // Finds new contacts and tells both sides. While game time stands still (scale 0) the new
  // contacts are kept, not told: they are told on the first step that finds time moving again,
  // before that step's own, in the order they began.
  void Step();
  size_t HeldContacts() const { return held_.size(); }
  void Refile(Collider* c) { unfiled_.push_back(c); }  // filed again before the next step
  size_t LastLookedAt() const { return lookedAt_; }    // shapes a body was tested against last step
  const std::vector<Rigidbody*>& bodies() const { return bodies_; }
  // The place a shape added now would take: after every shape added so far, before any added
  // later (and after the places kept before it).
  ShapeOrder ReserveOrder() { return {nextId_ - 1, ++reserved_, 0}; }
  // The object's own shapes take place `at`, one after another in the order they were added.
  void PlaceShapes(Object& o, ShapeOrder at);

 private:
  void CloseUp();
  void File(Collider* c);
  void Unfile(Collider* c);
  void FileMoved();
  void Candidates(Vec2 center, float radius, std::vector<Collider*>& out);
  std::vector<Collider*> colliders_;  // a removed shape leaves a hole until the next step
  bool holes_ = false;
  std::multimap<float, Collider*> byHeight_;
  std::multiset<float> radii_;       // of the filed shapes: the widest says how far to look
  std::vector<Collider*> unplaced_;  // bounds that are not finite: looked at every step
  std::vector<Collider*> unfiled_;   // added or changed since the last step
  std::vector<Object*> moved_, walk_;
  std::vector<Collider*> movers_, candidates_;
  size_t lookedAt_ = 0;
  std::vector<Rigidbody*> bodies_;
  std::set<std::pair<uint64_t, uint64_t>> contacts_;
  std::vector<std::pair<Ref<Object>, Ref<Object>>> held_;  // begun while time stood still
  uint64_t nextId_ = 1;
  uint64_t reserved_ = 0;
};

}  // namespace sw
