// The frame order the game relies on: every step leaves its mark in one frame, end-of-frame waits
// resume in the frame they were awaited in, and the picture shows the frame as it ended.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/builtin/components.h"
#include "platform/builtin/render.h"
#include "platform/device/device.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/render/draw_list.h"
#include "platform/scene/schema.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "platform/tween/tween.h"
#include "tests/harness.h"

namespace {

using V = std::vector<std::string>;
V g_marks;
void Mark(const std::string& m) { g_marks.push_back(m); }

// Hears the host, starts, updates, late-updates and touches: each in its own step.
class Stepper : public sw::Component {
 public:
  template <class S>
  static void Describe(S& s) {
    s.op("Hear", &Stepper::Hear);
  }
  void Hear(const std::string&) { Mark("host"); }
  void Start() override { Mark("start"); }
  void Update() override { Mark("update"); }
  void LateUpdate() override { Mark("lateUpdate"); }
  void OnTriggerEnter(sw::Object&) override { Mark("contact"); }

  sw::Routine NextFrameThenMark() {
    co_await sw::NextFrame();
    Mark("routine");
  }
  sw::Routine EndOfFrameThenMark() {
    co_await sw::EndOfFrame();
    Mark("endOfFrame");
  }
};
SW_COMPONENT(Stepper);

class Doomed : public sw::Component {
 public:
  void OnDestroy() override { Mark("destroy"); }
};

sw::Object* Persistent(const std::string& name) {
  sw::Object* o = sw::World::Get().CreateObject(name);
  sw::World::Get().DontDestroyOnLoad(o);
  return o;
}

TEST(FrameOrder, EachStepLeavesItsMarkInTheOrderOfTheTable) {
  seaward::test::Fresh();
  std::ostringstream trace;
  sw::Trace::Open(&trace);
  sw::Trace::frameLines = true;
  sw::Trace::frameProbe = [] {
    Mark("trace");
    return sw::Trace::Fields::object();
  };
  sw::World& w = sw::World::Get();
  seaward::test::Step();  // frame 1: an empty world

  // Everything below is set up between frames 1 and 2, so that frame 2 has a mark of each step.
  sw::Object* s = Persistent("S");
  auto* stepper = s->AddComponent<Stepper>();
  s->AddComponent<sw::Rigidbody>();
  s->AddComponent<sw::CircleCollider>();
  Persistent("Rock")->AddComponent<sw::CircleCollider>();  // overlaps S from the start
  stepper->StartRoutine(stepper->NextFrameThenMark());
  stepper->StartRoutine(stepper->EndOfFrameThenMark());
  bool tweened = false;
  w.tweens().To([] { return 0.0f; },
                [&tweened](float) {
                  if (!tweened) Mark("tween");
                  tweened = true;
                },
                1.0f, 1.0f);
  sw::Object* doomed = w.CreateObject("Doomed");
  doomed->AddComponent<Doomed>();
  w.Destroy(doomed);
  sw::Host::Post("S", "Hear", "hello");
  w.inputHook = [] {
    Mark(sw::Time::frameCount() == 2 && sw::Input::GetPointerDown() ? "pointer" : "early pointer");
  };
  w.drawStep = [] { Mark("draw"); };
  w.sceneBuilder = [](const std::string&, std::vector<sw::Object*>&, std::string*) {
    Mark("load");
    return true;
  };
  w.LoadScene("NEXT");
  g_marks.clear();

  seaward::test::Press();  // frame 2
  sw::Trace::frameProbe = nullptr;
  sw::Trace::frameLines = false;
  sw::Trace::Close();
  const V expected = {"host",    "pointer", "contact",    "start",      "update",
                      "routine", "tween",   "lateUpdate", "endOfFrame", "trace",
                      "destroy", "draw",    "load"};
  EXPECT_EQ(g_marks, expected);
}

// Where an end-of-frame wait is awaited decides which frame's end resumes it.
class EndWaiter : public sw::Component {
 public:
  int64_t awaited = -1, resumed = -1;
  bool resumedInEndStep = false;
  std::function<sw::Routine(EndWaiter&)> inUpdate, inLateUpdate;
  sw::Routine Wait() {
    awaited = sw::Time::frameCount();
    co_await sw::EndOfFrame();
    resumed = sw::Time::frameCount();
    resumedInEndStep = sw::Time::inEndOfFrame();
  }
  void Update() override {
    if (inUpdate && sw::Time::frameCount() == 3) StartRoutine(inUpdate(*this));
  }
  void LateUpdate() override {
    if (inLateUpdate && sw::Time::frameCount() == 3) StartRoutine(inLateUpdate(*this));
  }
};

sw::Routine AfterNextFrame(EndWaiter& w) {
  co_await sw::NextFrame();
  co_await w.Wait();
}
sw::Routine AfterAnEndOfFrame(EndWaiter& w) {
  co_await sw::EndOfFrame();
  co_await w.Wait();
}

TEST(FrameOrder, AnEndOfFrameWaitResumesAtTheEndOfTheFrameItWasAwaitedIn) {
  struct Case {
    const char* where;
    std::function<void(EndWaiter&)> arrange;
    int framesLater;
  };
  const Case cases[] = {
      {"awaited in Update",
       [](EndWaiter& w) { w.inUpdate = [](EndWaiter& e) { return e.Wait(); }; }, 0},
      {"awaited in LateUpdate",
       [](EndWaiter& w) { w.inLateUpdate = [](EndWaiter& e) { return e.Wait(); }; }, 0},
      {"awaited in the routine step", [](EndWaiter& w) { w.StartRoutine(AfterNextFrame(w)); }, 0},
      {"awaited between frames", [](EndWaiter& w) { w.StartRoutine(w.Wait()); }, 1},
      {"awaited in the end-of-frame step itself: the next frame's end",
       [](EndWaiter& w) { w.StartRoutine(AfterAnEndOfFrame(w)); }, 1},
  };
  for (const Case& c : cases) {
    seaward::test::Fresh();
    auto* w = sw::World::Get().CreateObject("W")->AddComponent<EndWaiter>();
    seaward::test::Step(2);
    c.arrange(*w);
    seaward::test::Step(3);
    ASSERT_GE(w->awaited, 0) << c.where;
    EXPECT_EQ(w->resumed - w->awaited, c.framesLater) << c.where;
    EXPECT_TRUE(w->resumedInEndStep) << c.where;
  }
}

// The picture. A sprite that its Start paints red and that an end-of-frame routine paints green
// after Update painted it blue, the way the camera and the birds take their places.
class Painter : public sw::Component {
 public:
  sw::SpriteRenderer* sr = nullptr;
  void Start() override {
    sr = object().GetComponent<sw::SpriteRenderer>();
    sr->color = {1, 0, 0, 1};
    StartRoutine(EveryEnd());
  }
  void Update() override { sr->color = {0, 0, 1, 1}; }
  sw::Routine EveryEnd() {
    for (;;) {
      co_await sw::EndOfFrame();
      sr->color = {0, 1, 0, 1};
    }
  }
};

std::shared_ptr<sw::Sprite> WhiteSquare() {
  auto t = std::make_shared<sw::Texture>(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) t->SetPixel(x, y, {1, 1, 1, 1});
  auto s = std::make_shared<sw::Sprite>();
  s->texture = t;
  s->rect = {0, 0, 4, 4};
  return s;
}

TEST(FrameOrder, APictureShowsTheFrameAsItEndedAndANewSceneOnlyAfterItsStarts) {
  seaward::test::Fresh();
  sw::Device::SetScreenSize(1080, 1920);
  sw::World& w = sw::World::Get();
  Persistent("Camera")->AddComponent<sw::Camera>();
  std::shared_ptr<sw::Sprite> square = WhiteSquare();
  w.sceneBuilder = [&square](const std::string&, std::vector<sw::Object*>& roots, std::string*) {
    sw::Object* o = sw::World::Get().CreateDormant("Square");
    o->AddComponent<sw::SpriteRenderer>()->sprite = square;
    o->AddComponent<Painter>();
    roots.push_back(o);
    return true;
  };
  std::vector<std::string> pictures;  // per drawn frame: the square's colour, or "none"
  sw::DrawList list;
  w.drawStep = [&] {
    sw::BuildDrawList(list);
    std::string seen = "none";
    for (const sw::DrawQuad& q : list.quads)
      if (q.texture == square->texture.get())
        seen = q.color.r == 1   ? "red"
               : q.color.g == 1 ? "green"
               : q.color.b == 1 ? "blue"
                                : "white";
    pictures.push_back(seen);
  };
  seaward::test::Step();
  w.LoadScene("SQUARE");
  seaward::test::Step(3);
  // The frame that loads it still shows the old scene; the first picture of the new one comes
  // after its Start, its Update and its end-of-frame routine.
  EXPECT_EQ(pictures, (V{"none", "none", "green", "green"}));
}

#ifndef NDEBUG
// Debug builds check the engine's invariants where they break.
class Nested : public sw::Component {
 public:
  void Update() override { seaward::test::Step(); }
};

TEST(FrameOrderDeathTest, AFrameRunInsideAFrameStopsTheProgramThere) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        seaward::test::Fresh();
        sw::World::Get().CreateObject("N")->AddComponent<Nested>();
        seaward::test::Step();
      },
      "a frame runs inside another frame");
}
#endif

}  // namespace
