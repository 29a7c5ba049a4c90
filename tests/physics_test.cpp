// Trigger contacts: a contact begins once per overlap, both sides hear it, and hidden or
// switched-off shapes make none.
#include "platform/physics/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects/world.h"
#include "tests/harness.h"

namespace {

// Shared by every Ear, in the order the contacts are heard. Each test clears it, or contacts from
// an earlier world would count.
std::vector<std::string> g_contacts;

// Writes the hearer first: "Diver<Bird" means the diver was told about the bird.
class Ear : public sw::Component {
 public:
  void OnTriggerEnter(sw::Object& other) override {
    g_contacts.push_back(object().name + "<" + other.name);
  }
};

struct Pair {
  sw::Object* mover;
  sw::Object* thing;
};

// Shape 0 is a circle, 1 a box and 2 a triangle, all on the bird; the diver is a circle and the
// only one with a Rigidbody. The bird starts 5 away, clear of the diver's 0.5 radius, so nothing
// touches until a test moves it.
Pair Make(int shape) {
  auto& w = sw::World::Get();
  sw::Object* m = w.CreateObject("Diver");
  m->AddComponent<sw::Rigidbody>();
  m->AddComponent<sw::CircleCollider>()->radius = 0.5f;
  m->AddComponent<Ear>();
  sw::Object* t = w.CreateObject("Bird");
  t->localPosition = {5, 0, 0};
  if (shape == 0) t->AddComponent<sw::CircleCollider>()->radius = 0.5f;
  if (shape == 1) t->AddComponent<sw::BoxCollider>()->size = {1, 1};
  if (shape == 2)
    t->AddComponent<sw::PolygonCollider>()->points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
  t->AddComponent<Ear>();
  return {m, t};
}

TEST(Triggers, ContactBeginsOncePerOverlapForBothSidesWithEveryShape) {
  for (int shape = 0; shape < 3; ++shape) {
    seaward::test::Fresh();
    g_contacts.clear();
    Pair p = Make(shape);
    seaward::test::Step();
    EXPECT_TRUE(g_contacts.empty()) << shape;
    // Close enough for each shape: the circles' radii add up to 1, the box's near side is at 0.1,
    // and the triangle's slanted side passes about 0.31 from the diver's centre, within its 0.5.
    p.thing->localPosition = {0.6f, 0, 0};  // overlapping now
    seaward::test::Step(5);                 // and for a while
    EXPECT_EQ(g_contacts, (std::vector<std::string>{"Diver<Bird", "Bird<Diver"})) << shape;
    p.thing->localPosition = {5, 0, 0};
    // The step apart is what ends the overlap; moving straight from 0.6 to 0 would continue the
    // same contact.
    seaward::test::Step();
    p.thing->localPosition = {0, 0, 0};
    seaward::test::Step();
    EXPECT_EQ(g_contacts.size(), 4u) << "a new overlap is a new contact, shape " << shape;
  }
}

TEST(Triggers, NoContactFromADisabledShapeOrAZeroScaledObject) {
  struct Case {
    const char* what;
    void (*hide)(Pair&);
  };
  const Case cases[] = {
      {"shape switched off",
       [](Pair& p) { p.thing->GetComponent<sw::Collider>()->SetEnabled(false); }},
      {"object scaled to zero",
       [](Pair& p) {
         p.thing->localScale = {0, 0, 0};
       }},
      {"object inactive", [](Pair& p) { p.thing->SetActive(false); }},
      {"parent scaled to zero",
       [](Pair& p) {
         sw::Object* parent = sw::World::Get().CreateObject("Parent");
         p.thing->SetParent(parent, false);
         parent->localScale = {0, 0, 0};
       }},
  };
  for (const Case& c : cases) {
    seaward::test::Fresh();
    g_contacts.clear();
    Pair p = Make(0);
    // Hidden before the move, so no step sees the bird both visible and overlapping. The place
    // itself would make a contact, as the test above shows.
    c.hide(p);
    p.thing->localPosition = {0, 0, 0};
    seaward::test::Step(3);
    EXPECT_TRUE(g_contacts.empty()) << c.what;
  }
}

TEST(Triggers, RotatedBoxFollowsItsRotation) {
  seaward::test::Fresh();
  sw::Object* a = sw::World::Get().CreateObject("A");
  auto* box = a->AddComponent<sw::BoxCollider>();
  box->size = {4, 0.2f};
  sw::Object* b = sw::World::Get().CreateObject("B");
  auto* dot = b->AddComponent<sw::CircleCollider>();
  dot->radius = 0.1f;
  b->localPosition = {0, 1.5f, 0};
  // Lying flat, the box reaches only 0.1 up, and the dot's lowest point is at 1.4. Turned, the box
  // reaches 2, past the dot at 1.5. No step runs in between, so Overlaps must read the current
  // rotation.
  EXPECT_FALSE(sw::Overlaps(*box, *dot));
  a->localEuler = {a->localEuler.x, a->localEuler.y, 90};  // the long side now points up
  EXPECT_TRUE(sw::Overlaps(*box, *dot));
}

}  // namespace
