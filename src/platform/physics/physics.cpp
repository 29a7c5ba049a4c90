#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/base/fmath.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/scene/schema.h"
#include "platform/time/time.h"

namespace sw {

SW_COMPONENT(CircleCollider);
SW_COMPONENT(BoxCollider);
SW_COMPONENT(PolygonCollider);
SW_COMPONENT(Rigidbody);

void Collider::Awake() { World::Get().physics().Add(this); }
void Collider::OnDestroy() { World::Get().physics().Remove(this); }
void Rigidbody::Awake() { World::Get().physics().AddBody(this); }
void Rigidbody::OnDestroy() { World::Get().physics().RemoveBody(this); }

namespace {
float Norm(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The object's transform taken once for a whole outline: the same arithmetic as
// TransformPoint, without walking the parents again for every corner.
struct ToWorld {
  Vec3 s, origin;
  float c, sn;
  explicit ToWorld(const Object& o) : s(o.lossyScale()), origin(o.position()) {
    const float r = o.worldRotationZ() * kDeg2Rad;
    c = fm::Cos(r);
    sn = fm::Sin(r);
  }
  // Scale comes first, then rotation, then translation. With scale 2, a quarter turn and origin
  // (5, 5), the point (1, 0) becomes (2, 0), then (0, 2), then (5, 7).
  Vec2 operator()(Vec2 p) const {
    const float x = p.x * s.x, y = p.y * s.y;
    return {origin.x + x * c - y * sn, origin.y + x * sn + y * c};
  }
};
}  // namespace

float Collider::LocalExtent() const { return Norm(offset); }
float CircleCollider::LocalExtent() const { return Norm(offset) + std::fabs(radius); }
// Offset plus half the diagonal is an upper bound, not the exact reach: a 3 by 4 box offset by (3,
// 4) gives 5 + 2.5 = 7.5. Too large only costs extra tests; too small would lose contacts.
float BoxCollider::LocalExtent() const { return Norm(offset) + Norm({size.x / 2, size.y / 2}); }
float PolygonCollider::LocalExtent() const {
  float r = 0;
  // The farthest corner is enough, because no point of a polygon lies farther from the origin than
  // its farthest corner.
  for (auto& p : points) r = std::max(r, Norm(p + offset));
  return r;
}

bool Collider::HasArea() const {
  Vec3 s = object().lossyScale();
  return s.x != 0 && s.y != 0;
}

void Collider::WorldCircle(Vec2& center, float& radius) const {
  Vec3 p = object().TransformPoint({offset.x, offset.y, 0});
  center = {p.x, p.y};
  radius = 0;
}

void Collider::WorldPolygon(std::vector<Vec2>& out) const { out.clear(); }

void CircleCollider::WorldCircle(Vec2& center, float& r) const {
  Vec3 p = object().TransformPoint({offset.x, offset.y, 0});
  Vec3 s = object().lossyScale();
  center = {p.x, p.y};
  r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

void BoxCollider::WorldPolygon(std::vector<Vec2>& out) const {
  float hx = size.x / 2, hy = size.y / 2;
  const Vec2 local[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  const ToWorld to(object());
  out.clear();
  for (auto& l : local) out.push_back(to({l.x + offset.x, l.y + offset.y}));
}

void PolygonCollider::WorldPolygon(std::vector<Vec2>& out) const {
  const ToWorld to(object());
  out.clear();
  for (auto& l : points) out.push_back(to({l.x + offset.x, l.y + offset.y}));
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
    // The modulo closes the outline, pairing the last corner with the first.
    Vec2 e = a[(i + 1) % a.size()] - a[i];
    Vec2 axis{-e.y, e.x};
    float alo, ahi, blo, bhi;
    Project(a, axis, alo, ahi);
    Project(b, axis, blo, bhi);
    // The comparison is strict, so outlines that merely share an edge or a corner count as
    // overlapping.
    if (ahi < blo || bhi < alo) return true;
  }
  return false;
}

bool PolyPoly(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  if (a.size() < 3 || b.size() < 3) return false;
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
  float sign = area < 0 ? 1.0f : -1.0f;  // counter-clockwise polygons have negative sum here
  for (size_t i = 0; i < poly.size(); ++i) {
    Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    Vec2 ab = b - a, ac = c - a;
    float cross = ab.x * ac.y - ab.y * ac.x;
    if (cross * sign < 0) inside = false;
    float len2 = Dot(ab, ab);
    // Clamping keeps the nearest point on the edge itself: for the edge (0,0) to (4,0) and centre
    // (6,1), 24 / 16 = 1.5 becomes 1, which picks the end (4,0). A zero-length edge is treated as
    // its start point.
    float t = len2 > 0 ? Clamp(Dot(ac, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec2 closest = a + ab * t;
    Vec2 d = c - closest;
    if (Dot(d, d) <= r * r) return true;
  }
  return inside;
}
}  // namespace

bool Overlaps(const Collider& a, const Collider& b) {
  // Kept from test to test: a frame tests many pairs, and each would otherwise allocate its
  // corners again.
  thread_local std::vector<Vec2> pa, pb;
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
    return Dot(d, d) <= (ra + rb) * (ra + rb);
  }
  if (a.IsCircle()) return CirclePoly(ca, ra, pb);
  if (b.IsCircle()) return CirclePoly(cb, rb, pa);
  return PolyPoly(pa, pb);
}

void Collider::ShapeChanged() {
  // A shape that is not listed needs no refiling, since Add queues it anyway. Queuing one twice is
  // harmless because File only updates its existing entry.
  if (listed_) World::Get().physics().Refile(this);
}

void Physics::Add(Collider* c) {
  // Ids only go up, so a pair left in contacts_ by a removed shape cannot match one added later.
  c->colliderId = nextId_++;
  c->order_ = {c->colliderId, 0, 0};
  c->slot_ = colliders_.size();
  c->listed_ = true;
  colliders_.push_back(c);
  Object& o = c->object();
  // Pushed at the head, so the object's chain runs from newest to oldest; code that needs the
  // order of adding has to sort.
  c->nextOnObject_ = o.shapes_;
  o.shapes_ = c;
  unfiled_.push_back(c);
}

void Physics::Remove(Collider* c) {
  // Emptied where it stands and the list closed up before the next step: a scene of thousands
  // of shapes leaves in linear time, and the others keep their order.
  if (c->slot_ < colliders_.size() && colliders_[c->slot_] == c) {
    // The slot is checked against the pointer above because a collider that was never added still
    // has slot_ 0, which may belong to another shape.
    colliders_[c->slot_] = nullptr;
    holes_ = true;
  }
  if (!c->listed_) return;
  c->listed_ = false;
  // The height index holds a raw pointer, so the entry must go before the collider does.
  Unfile(c);
  // The cursor points at the link leading to a shape, either the object's head or a neighbour's
  // nextOnObject_, so removing the first one needs no special case.
  if (Object* o = c->objectPtr())
    for (Collider** at = &o->shapes_; *at; at = &(*at)->nextOnObject_)
      if (*at == c) {
        *at = c->nextOnObject_;
        break;
      }
  c->nextOnObject_ = nullptr;
  unfiled_.erase(std::remove(unfiled_.begin(), unfiled_.end(), c), unfiled_.end());
}

void Physics::PlaceShapes(Object& o, ShapeOrder at) {
  std::vector<Collider*> own;
  for (Collider* c = o.shapes_; c; c = c->nextOnObject_) own.push_back(c);
  std::sort(own.begin(), own.end(),
            [](const Collider* a, const Collider* b) { return a->colliderId < b->colliderId; });
  for (Collider* c : own) {
    // With a kept place after shape 12, two shapes get sub 0 and 1 and both sort between shapes 12
    // and 13. Their order is not a key of the height index, so nothing is filed again.
    c->order_ = at;
    ++at.sub;
  }
}

void Physics::CloseUp() {
  if (!holes_) return;
  holes_ = false;
  size_t keep = 0;
  // Compacting in place works because keep never passes the read position: [A, null, B] becomes
  // [A, B], and B's slot_ drops from 2 to 1, which Remove depends on.
  for (Collider* c : colliders_)
    if (c) {
      c->slot_ = keep;
      colliders_[keep++] = c;
    }
  colliders_.resize(keep);
}

void Physics::AddBody(Rigidbody* b) { bodies_.push_back(b); }

void Physics::RemoveBody(Rigidbody* b) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), b), bodies_.end());
}

namespace {
// A circle about the object's origin that holds its shape: most pairs are far apart.
void Bound(const Collider* c, Vec2& center, float& radius) {
  const Object& o = c->object();
  const Vec3 p = o.position(), s = o.lossyScale();
  center = {p.x, p.y};
  // Rotation is left out because turning about the origin does not change distances from it. The
  // larger scale factor covers both axes.
  radius = c->LocalExtent() * std::max(std::fabs(s.x), std::fabs(s.y));
}

// A NaN key would break the ordering of the height map and the radius set, so such bounds are kept
// out of both.
bool Finite(Vec2 c, float r) {
  return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(r);
}
}  // namespace

// The iterators place_ and radius_ are valid only while filed_ is true, so the flag is tested
// before they are used. Calling this on an unfiled shape does nothing.
void Physics::Unfile(Collider* c) {
  if (c->filed_) {
    byHeight_.erase(c->place_);
    radii_.erase(c->radius_);
    c->filed_ = false;
  }
  if (c->unplaced_) {
    unplaced_.erase(std::remove(unplaced_.begin(), unplaced_.end(), c), unplaced_.end());
    c->unplaced_ = false;
  }
}

void Physics::File(Collider* c) {
  Vec2 center;
  float radius;
  Bound(c, center, radius);
  if (!Finite(center, radius)) {
    // Clears any earlier entry first, so a shape filed repeatedly without a finite bound appears
    // in unplaced_ only once.
    Unfile(c);
    c->unplaced_ = true;
    unplaced_.push_back(c);
    return;
  }
  if (c->filed_) {
    // Filed again in its own nodes: a shape that moves every frame costs no allocation.
    if (c->place_->first != center.y) {
      auto node = byHeight_.extract(c->place_);
      node.key() = center.y;
      c->place_ = byHeight_.insert(std::move(node));
    }
    if (*c->radius_ != radius) {
      auto node = radii_.extract(c->radius_);
      node.value() = radius;
      c->radius_ = radii_.insert(std::move(node));
    }
    return;
  }
  // The shape may still be in unplaced_ from when its bound was not finite; it must leave there or
  // Candidates would return it twice.
  Unfile(c);
  c->filed_ = true;
  c->place_ = byHeight_.emplace(center.y, c);
  c->radius_ = radii_.insert(radius);
}

void Physics::FileMoved() {
  // What moved, and everything under it: its shapes are somewhere else now.
  World::Get().TakeMoved(moved_);
  std::vector<Object*>& stack = walk_;
  // A child that moved along with its parent is visited twice; the second filing finds the same
  // height and radius and changes nothing.
  for (Object* m : moved_) {
    stack.push_back(m);
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      for (Collider* c = o->shapes_; c; c = c->nextOnObject_) File(c);
      for (Object* ch : o->children()) stack.push_back(ch);
    }
  }
  for (Collider* c : unfiled_)
    if (c->listed_) File(c);
  unfiled_.clear();
}

void Physics::Candidates(Vec2 center, float radius, std::vector<Collider*>& out) {
  out.clear();
  if (!Finite(center, radius)) {
    // Nothing is known to be far from a body that is nowhere: every shape, as it always was.
    for (Collider* c : colliders_) out.push_back(c);
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->order_ < b->order_; });
    return;
  }
  // Every shape whose circle could meet the body's: the test below needs |dy| <= reach, and the
  // bounds are widened well past any rounding.
  const double widest = radii_.empty() ? 0.0 : double(*radii_.rbegin());
  // The widest filed radius is included because a large shape can touch from far away. For radius
  // 0.5 and widest 2, reach is 2.5 * 1.001 + 1 = 3.5025, so a body at height 10 looks from about
  // 6.5 to 13.5.
  const double reach = (double(radius) + widest) * 1.001 + 1.0;
  auto it = byHeight_.lower_bound(float(double(center.y) - reach));
  const float hi = float(double(center.y) + reach);
  // Only height is filtered here; shapes far off to the side are dropped by the circle test in
  // Step.
  for (; it != byHeight_.end() && it->first <= hi; ++it) out.push_back(it->second);
  for (Collider* c : unplaced_) out.push_back(c);
  // In the order the shapes were added (or kept places for), as every shape was looked at before.
  std::sort(out.begin(), out.end(),
            [](const Collider* a, const Collider* b) { return a->order_ < b->order_; });
}

void Physics::Step() {
  CloseUp();
  FileMoved();
  auto usable = [](Collider* c) { return c->isActiveAndEnabled() && c->HasArea(); };
  // The shapes on the bodies' own objects, in the order of contacts.
  movers_.clear();
  for (const Rigidbody* b : bodies_) {
    if (b->destroyed() || !b->objectPtr()) continue;
    for (Collider* c = b->objectPtr()->shapes_; c; c = c->nextOnObject_)
      if (usable(c)) movers_.push_back(c);
  }
  std::sort(movers_.begin(), movers_.end(),
            [](const Collider* a, const Collider* b) { return a->order_ < b->order_; });
  movers_.erase(std::unique(movers_.begin(), movers_.end()), movers_.end());

  std::set<std::pair<uint64_t, uint64_t>> now;
  std::vector<std::pair<Ref<Object>, Ref<Object>>> begun;
  lookedAt_ = 0;
  for (Collider* m : movers_) {
    Vec2 mc;
    float mr;
    Bound(m, mc, mr);
    Candidates(mc, mr, candidates_);
    lookedAt_ += candidates_.size();
    for (Collider* o : candidates_) {
      if (o == m || o->objectPtr() == m->objectPtr() || !usable(o)) continue;
      Vec2 oc;
      float orad;
      Bound(o, oc, orad);
      const Vec2 d = oc - mc;
      const float reach = (mr + orad) * 1.0001f + 1e-4f;  // rounding never drops a touch
      if (d.x * d.x + d.y * d.y > reach * reach) continue;
      auto key = std::minmax(m->colliderId, o->colliderId);
      if (now.count(key)) continue;
      if (!Overlaps(*m, *o)) continue;
      now.insert(key);
      if (!contacts_.count(key))
        begun.push_back({Ref<Object>(m->objectPtr()), Ref<Object>(o->objectPtr())});
    }
  }
  contacts_ = std::move(now);
  // Stopped: nothing may happen to the dive, so what touched waits for time to move on.
  if (Time::timeScale() <= 0) {
    held_.insert(held_.end(), begun.begin(), begun.end());
    return;
  }
  if (!held_.empty()) {
    begun.insert(begun.begin(), held_.begin(), held_.end());
    held_.clear();
  }
  // Both sides hear each new contact, the mover's side first.
  for (auto& [a, b] : begun) {
    auto tell = [](Object* self, Object* other) {
      if (!self || !other) return;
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
