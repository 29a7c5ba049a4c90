// Contacts by what is near: the shapes are filed by height and filed again only when something
// above them moved, and a body is tested against the filed shapes near it. The contacts, and
// the order they are heard in, are those of testing every shape every step.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "tests/harness.h"

namespace {

std::vector<std::string> g_heard;

class Ear : public sw::Component {
 public:
  void OnTriggerEnter(sw::Object& other) override {
    g_heard.push_back(object().name + "<" + other.name);
  }
};

sw::Object* Body() {
  sw::Object* b = sw::World::Get().CreateObject("Body");
  b->AddComponent<sw::Rigidbody>();
  b->AddComponent<sw::CircleCollider>()->radius = 0.5f;
  b->AddComponent<Ear>();
  return b;
}

TEST(ContactsNearby, AShapeUnderAMovedParentIsFoundWhereItIsNow) {
  seaward::test::Fresh();
  g_heard.clear();
  auto& w = sw::World::Get();
  Body();
  sw::Object* top = w.CreateObject("Top");
  top->localPosition = {0, 500, 0};
  sw::Object* mid = w.CreateObject("Mid", top);
  sw::Object* bird = w.CreateObject("Bird", mid);
  bird->AddComponent<sw::BoxCollider>()->size = {1, 1};
  sw::Object* elsewhere = w.CreateObject("Elsewhere");
  elsewhere->localPosition = {0, -300, 0};
  seaward::test::Step();
  EXPECT_TRUE(g_heard.empty());

  // The grandparent comes down onto the body: only it was written, the bird is found.
  top->localPosition = {0.3f, 0, 0};
  seaward::test::Step();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"Body<Bird"}));

  // Taken under a far parent without keeping its place in the world: far, then back.
  bird->SetParent(elsewhere, false);
  seaward::test::Step();
  elsewhere->localPosition = {0, 0.2f, 0};
  seaward::test::Step();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"Body<Bird", "Body<Bird"}));

  // A shape grown in place is looked at again once it says so.
  auto* big = w.CreateObject("Big");
  big->localPosition = {0, 40, 0};
  auto* ring = big->AddComponent<sw::CircleCollider>();
  seaward::test::Step();
  ring->radius = 45;
  ring->ShapeChanged();
  seaward::test::Step();
  EXPECT_EQ(g_heard.back(), "Body<Big");
}

// Many shapes of every kind in a small tree, moved about (some far, some jumping), turned,
// scaled to nothing, switched off and removed, against a body that moves too: the contacts
// heard each step are, in order, those of testing the body against every shape.
// A place kept in the order for a shape made later (a far hazard made when it comes near): the
// shape is heard where it would have been, had it been made when its place was kept, and so are
// the shapes of one object among themselves.
TEST(ContactsNearby, AShapeMadeLaterIsHeardInThePlaceKeptForIt) {
  seaward::test::Fresh();
  g_heard.clear();
  auto& w = sw::World::Get();
  auto& physics = w.physics();
  sw::Object* body = Body();
  auto shape = [&](const char* name) {
    sw::Object* o = w.CreateObject(name);
    o->AddComponent<sw::BoxCollider>()->size = {1, 1};
    return o;
  };
  shape("First");
  const sw::ShapeOrder second = physics.ReserveOrder(), third = physics.ReserveOrder();
  shape("Fourth");
  sw::Object* late = shape("Third");  // made last, in two places' worth of shapes
  late->AddComponent<sw::CircleCollider>()->radius = 0.2f;
  physics.PlaceShapes(*late, third);
  sw::Object* later = shape("Second");
  physics.PlaceShapes(*later, second);
  seaward::test::Step();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"Body<First", "Body<Second", "Body<Third",
                                               "Body<Third", "Body<Fourth"}));
  // Away and back: heard again in the same order.
  g_heard.clear();
  body->localPosition = {50, 0, 0};
  seaward::test::Step();
  body->localPosition = {0, 0, 0};
  seaward::test::Step();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"Body<First", "Body<Second", "Body<Third",
                                               "Body<Third", "Body<Fourth"}));
}

TEST(ContactsNearby, TheContactsAndTheirOrderAreThoseOfTestingEveryShape) {
  seaward::test::Fresh();
  g_heard.clear();
  auto& w = sw::World::Get();
  uint32_t seed = 99;
  auto rnd = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  sw::Object* body = Body();
  auto* bodyShape = body->GetComponent<sw::CircleCollider>();
  std::vector<sw::Object*> groups;
  for (int g = 0; g < 6; ++g) {
    groups.push_back(w.CreateObject("G" + std::to_string(g)));
    groups.back()->localPosition = {0, rnd(-60, 60), 0};
  }
  std::vector<sw::Collider*> shapes;  // in the order they were made: the shapes' list's order
  for (int i = 0; i < 120; ++i) {
    sw::Object* parent = i % 3 == 0 ? nullptr : groups[size_t(i) % groups.size()];
    sw::Object* o = w.CreateObject("S" + std::to_string(i), parent);
    o->localPosition = {rnd(-4, 4), rnd(-80, 80), 0};
    o->AddComponent<Ear>();
    if (i % 3 == 0) {
      auto* c = o->AddComponent<sw::CircleCollider>();
      c->radius = rnd(0.1f, 2);
      shapes.push_back(c);
    } else if (i % 3 == 1) {
      auto* c = o->AddComponent<sw::BoxCollider>();
      c->size = {rnd(0.2f, 3), rnd(0.2f, 3)};
      shapes.push_back(c);
    } else {
      auto* c = o->AddComponent<sw::PolygonCollider>();
      c->points = {{-1, -1}, {1, -1}, {0, rnd(0.5f, 2)}};
      c->offset = {rnd(-1, 1), 0};
      shapes.push_back(c);
    }
  }
  std::set<std::pair<sw::Collider*, sw::Collider*>> before;
  size_t contacts = 0;
  for (int step = 0; step < 400; ++step) {
    // Move things about, the way a game does between two contact steps.
    body->localPosition = {rnd(-3, 3), body->localPosition.y + rnd(-1.5f, 1), 0};
    if (step % 50 == 49) body->localPosition = {0, rnd(-70, 70), 0};  // a cut
    for (int k = 0; k < 8; ++k) {
      sw::Object& o = shapes[size_t(rnd(0, 119.99f))]->object();
      const float y = k == 0 ? rnd(-80, 80) : o.localPosition.y + rnd(-0.5f, 0.5f);
      o.localPosition = {rnd(-4, 4), y, 0};
    }
    sw::Object* g = groups[size_t(rnd(0, 5.99f))];
    g->localPosition = {rnd(-1, 1), step % 5 == 0 ? rnd(-60, 60) : g->localPosition.y + rnd(-2, 2),
                        0};
    g->localEuler = {0, 0, rnd(-30, 30)};
    if (step % 7 == 0) g->localScale = {step % 21 == 0 ? 0.0f : rnd(0.5f, 2), 1, 1};
    if (step % 11 == 0) shapes[size_t(rnd(0, 119.99f))]->SetEnabled(step % 22 != 0);
    if (step % 13 == 0) shapes[size_t(rnd(0, 119.99f))]->object().SetActive(step % 26 != 0);
    if (step == 200)
      for (int k = 0; k < 10; ++k) {
        auto it = shapes.begin() + long(rnd(0, float(shapes.size()) - 0.01f));
        w.Destroy(*it);
        shapes.erase(it);
      }

    // Every shape, the body's first, as the contacts would test them without any filing.
    std::vector<std::string> expected;
    std::set<std::pair<sw::Collider*, sw::Collider*>> now;
    auto usable = [](sw::Collider* c) { return c->isActiveAndEnabled() && c->HasArea(); };
    if (usable(bodyShape))
      for (sw::Collider* s : shapes) {
        if (s->destroyed() || !usable(s) || !sw::Overlaps(*bodyShape, *s)) continue;
        now.insert({bodyShape, s});
        if (!before.count({bodyShape, s})) {
          expected.push_back("Body<" + s->object().name);
          expected.push_back(s->object().name + "<Body");
        }
      }
    before = now;
    // A step's own contacts are heard in the next frame's Contacts step.
    g_heard.clear();
    seaward::test::Step();
    ASSERT_EQ(g_heard, expected) << "step " << step;
    contacts += expected.size() / 2;
    EXPECT_LE(w.physics().LastLookedAt(), 60u) << "the body looks only at what is near";
  }
  EXPECT_GT(contacts, 40u) << "the scene makes contacts enough to tell";
}

}  // namespace
