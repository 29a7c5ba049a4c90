// While game time stands still (scale 0) nothing of the game happens: no contact is heard, no
// game-time wait ends (not even one of no time), no tween on game time starts or ends. What
// began meanwhile happens on the first frame that finds time moving, in the order it began.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/time/routine.h"
#include "platform/time/time.h"
#include "platform/tween/tween.h"
#include "tests/harness.h"

namespace {

std::vector<std::string> g_heard;

class Ear : public sw::Component {
 public:
  void OnTriggerEnter(sw::Object& other) override {
    g_heard.push_back(object().name + "<" + other.name);
  }
  sw::Routine NoTimeAtAll() {
    co_await sw::WaitForSeconds(0);
    g_heard.push_back("waited");
  }
};

sw::Object* Shape(const char* name, float x) {
  sw::Object* o = sw::World::Get().CreateObject(name);
  o->localPosition = {x, 0, 0};
  o->AddComponent<sw::CircleCollider>()->radius = 0.5f;
  return o;
}

TEST(StoppedTime, ContactsBegunWhileStoppedAreHeardOnTheFirstMovingFrameInTheirOrder) {
  seaward::test::Fresh();
  g_heard.clear();
  sw::Object* diver = Shape("Diver", 0);
  diver->AddComponent<sw::Rigidbody>();
  diver->AddComponent<Ear>();
  sw::Object* pickup = Shape("Pickup", 5);
  sw::Object* bird = Shape("Bird", -5);
  seaward::test::Step();
  // The diver's last moving frame put it on the pickup; the pause comes before the contacts.
  pickup->localPosition = {0.6f, 0, 0};
  sw::Time::SetTimeScale(0);
  seaward::test::Step(3);
  bird->localPosition = {-0.6f, 0, 0};  // something moved in real time meanwhile
  seaward::test::Step(3);
  EXPECT_TRUE(g_heard.empty()) << g_heard.front();
  EXPECT_EQ(sw::World::Get().physics().HeldContacts(), 2u);
  sw::Time::SetTimeScale(0.45f);
  seaward::test::Step();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"Diver<Pickup", "Diver<Bird"}));
  seaward::test::Step(3);
  EXPECT_EQ(g_heard.size(), 2u) << "heard once";
}

TEST(StoppedTime, GameTimeWaitsAndTweensStandStillEvenForNoTimeWhileRealTimeOnesRun) {
  seaward::test::Fresh();
  g_heard.clear();
  auto* ear = sw::World::Get().CreateObject("W")->AddComponent<Ear>();
  sw::Time::SetTimeScale(0);
  ear->StartRoutine(ear->NoTimeAtAll());
  ear->Invoke([] { g_heard.push_back("invoked"); }, 0);
  float game = 0, delayed = 0, real = 0;
  auto& tweens = sw::World::Get().tweens();
  tweens.To([&] { return game; }, [&](float v) { game = v; }, 1.f, 0.f).OnComplete([] {
    g_heard.push_back("tween of no length");
  });
  tweens.To([&] { return delayed; }, [&](float v) { delayed = v; }, 1.f, 0.1f).Delay(0);
  tweens.To([&] { return real; }, [&](float v) { real = v; }, 1.f, 0.05f).RealTime();
  seaward::test::Step(30);
  EXPECT_TRUE(g_heard.empty()) << g_heard.front();
  EXPECT_EQ(game, 0);
  EXPECT_EQ(delayed, 0);
  EXPECT_EQ(real, 1) << "real time runs on";
  sw::Time::SetTimeScale(1);
  seaward::test::Step();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"waited", "invoked", "tween of no length"}));
  EXPECT_GT(delayed, 0);
}

}  // namespace
