/*
 * Finds trigger contacts by testing the shapes on objects with a Rigidbody against the other
 * registered colliders, and reports pairs that were not overlapping a step earlier. Colliders
 * enter the list in Awake and leave it in OnDestroy, which keeps its raw pointers from outliving
 * them. Step gathers the movers, runs Overlaps on the eligible pairs, replaces contacts_ with the
 * result and only then calls OnTriggerEnter, so callbacks run outside the loops over the list.
 */
#include "physics.h"

#include <algorithm>
#include <cmath>

#include "object.h"
#include "schema.h"
#include "world.h"

namespace sw {

SW_COMPONENT(CircleCollider);
SW_COMPONENT(BoxCollider);
SW_COMPONENT(PolygonCollider);
SW_COMPONENT(Rigidbody);

void Collider::Awake() { World::Get().physics().Add(this); }
void Collider::OnDestroy() { World::Get().physics().Remove(this); }

bool Collider::HasArea() const {
  Vec3 s = object().lossyScale();
  return s.x != 0 && s.y != 0;
}

void Collider::WorldCircle(Vec2& center, float& radius) const {
  Vec3 p = object().TransformPoint({offset.x, offset.y, 0});
  center = {p.x, p.y};
  radius = 0;
}

// An empty outline has fewer than three corners, so a collider that overrides neither this nor
// IsCircle overlaps nothing.
void Collider::WorldPolygon(std::vector<Vec2>& out) const { out.clear(); }

void CircleCollider::WorldCircle(Vec2& center, float& r) const {
  Vec3 p = object().TransformPoint({offset.x, offset.y, 0});
  Vec3 s = object().lossyScale();
  center = {p.x, p.y};
  // A circle stays a circle under uneven scale by taking the larger factor: radius 0.5 with scale
  // (2, -3) gives 1.5.
  r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

void BoxCollider::WorldPolygon(std::vector<Vec2>& out) const {
  float hx = size.x / 2, hy = size.y / 2;
  const Vec2 local[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  out.clear();
  for (auto& l : local) {
    Vec3 p = object().TransformPoint({l.x + offset.x, l.y + offset.y, 0});
    out.push_back({p.x, p.y});
  }
}

void PolygonCollider::WorldPolygon(std::vector<Vec2>& out) const {
  out.clear();
  for (auto& l : points) {
    Vec3 p = object().TransformPoint({l.x + offset.x, l.y + offset.y, 0});
    out.push_back({p.x, p.y});
  }
}

namespace {
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

void Project(const std::vector<Vec2>& poly, Vec2 axis, float& lo, float& hi) {
  lo = hi = Dot(poly[0], axis);
  for (auto& p : poly) {
    float d = Dot(p, axis);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
}

bool SeparatedOnEdges(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    Vec2 e = a[(i + 1) % a.size()] - a[i];
    // The edge normal is left unnormalised: both projections stretch by the same factor, so
    // comparing them still holds. A zero-length edge gives a zero axis, which separates nothing.
    Vec2 axis{-e.y, e.x};
    float alo, ahi, blo, bhi;
    Project(a, axis, alo, ahi);
    Project(b, axis, blo, bhi);
    if (ahi < blo || bhi < alo) return true;
  }
  return false;
}

bool PolyPoly(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  if (a.size() < 3 || b.size() < 3) return false;
  // Convex outlines are apart exactly when an edge normal of one of them shows a gap, so both sets
  // of edges must be tried.
  return !SeparatedOnEdges(a, b) && !SeparatedOnEdges(b, a);
}

bool CirclePoly(Vec2 c, float r, const std::vector<Vec2>& poly) {
  if (poly.size() < 3) return false;
  // Inside, or within r of an edge.
  bool inside = true;
  float area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    area += (b.x - a.x) * (b.y + a.y);
  }
  // The winding decides which side of an edge is inside. The square (0,0), (1,0), (1,1), (0,1)
  // sums to -2, so sign is 1 and inner points have positive cross products.
  float sign = area < 0 ? 1.0f : -1.0f;  // counter-clockwise polygons have negative sum here
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    Vec2 ab = b - a, ac = c - a;
    float cross = ab.x * ac.y - ab.y * ac.x;
    if (cross * sign < 0) inside = false;
    float len2 = Dot(ab, ab);
    float t = len2 > 0 ? Clamp(Dot(ac, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec2 closest = a + ab * t;
    Vec2 d = c - closest;
    if (Dot(d, d) <= r * r) return true;
  }
  return inside;
}
}  // namespace

bool Overlaps(const Collider& a, const Collider& b) {
  std::vector<Vec2> pa, pb;
  Vec2 ca, cb;
  float ra = 0, rb = 0;
  if (a.IsCircle())
    a.WorldCircle(ca, ra);
  else
    a.WorldPolygon(pa);
  if (b.IsCircle())
    b.WorldCircle(cb, rb);
  else
    b.WorldPolygon(pb);
  if (a.IsCircle() && b.IsCircle()) {
    Vec2 d = ca - cb;
    // Squared distances avoid a root, and equality counts as touching: radii 1 and 2 with centres
    // 3 apart give 9 <= 9.
    return Dot(d, d) <= (ra + rb) * (ra + rb);
  }
  if (a.IsCircle()) return CirclePoly(ca, ra, pb);
  if (b.IsCircle()) return CirclePoly(cb, rb, pa);
  return PolyPoly(pa, pb);
}

void Physics::Add(Collider* c) {
  c->colliderId = nextId_++;
  colliders_.push_back(c);
}

void Physics::Remove(Collider* c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
}

void Physics::Step() {
  auto usable = [](Collider* c) { return c->isActiveAndEnabled() && c->HasArea(); };
  std::vector<Collider*> movers;
  for (Collider* c : colliders_)
    if (usable(c) && c->object().GetComponent<Rigidbody>()) movers.push_back(c);

  std::set<std::pair<uint64_t, uint64_t>> now;
  std::vector<std::pair<Ref<Object>, Ref<Object>>> begun;
  for (Collider* m : movers) {
    for (Collider* o : colliders_) {
      if (o == m || o->objectPtr() == m->objectPtr() || !usable(o)) continue;
      // Two movers meet twice in these loops, once from each side; ordering the ids gives both
      // visits the same key.
      auto key = std::minmax(m->colliderId, o->colliderId);
      if (now.count(key)) continue;
      if (!Overlaps(*m, *o)) continue;
      now.insert(key);
      // Only a pair absent from the previous step begins. One that separates drops out of
      // contacts_, so meeting again counts as new.
      if (!contacts_.count(key))
        begun.push_back({Ref<Object>(m->objectPtr()), Ref<Object>(o->objectPtr())});
    }
  }
  contacts_ = std::move(now);
  // Both sides hear each new contact, the mover's side first.
  for (auto& [a, b] : begun) {
    auto tell = [](Object* self, Object* other) {
      if (!self || !other) return;
      // Size and element are fetched afresh on each pass, because a callback may add components to
      // this object.
      for (size_t i = 0; i < self->components().size(); ++i) {
        Component* c = self->components()[i].get();
        if (c->isActiveAndEnabled()) c->OnTriggerEnter(*other);
      }
    };
    tell(a.get(), b.get());
    tell(b.get(), a.get());
  }
}

}  // namespace sw
