// Sleeping far from the camera: a sleeper costs nothing a frame, wakes on the frame it should,
// and comes out with the same bits as a twin that never slept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/builtin/components.h"
#include "platform/device/host.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/step_log.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "run/player.h"
#include "tests/harness.h"

namespace {

using seaward::test::Step;

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(StepLog, AddingAStepManyTimesInOneGoGivesTheBitsOfAddingItFrameByFrame) {
  struct Case {
    float x, c;
    int64_t n;
  };
  std::vector<Case> cases = {
      {0, 1.0f / 60, 100000},         // a clock from zero at the headless step, through powers of 2
      {0, 1.0f / 60 * 0.37f, 70000},  // slow motion
      {5.3f, 0.25f, 1000},            // a step that is exact: no rounding at all
      {1, 3 * std::ldexp(1.0f, -24), 50000},  // every sum a tie: rounding to even decides
      {1, 5 * std::ldexp(1.0f, -24), 50000},  // ties again, the other parity
      {1, std::ldexp(1.0f, -25), 1000},       // a step lost in rounding: x never moves
      {-0.0f, 0.0f, 5},                       // signed zeros
      {-3.5f, 1.0f / 60, 5000},               // towards zero and through it
      {100, -1.0f / 30, 9000},                // downwards
      {1e-40f, 1e-41f, 300},                  // below the normal range
      {16777200.0f, 1, 100},                  // where adding one stops doing anything
  };
  // And steps of every size against clocks of every size.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 200; ++i) {
    const float x = std::ldexp(float(next() % 100000) / 100000.0f, int(next() % 20) - 6);
    const float c = std::ldexp(float(next() % 100000 + 1) / 100000.0f, int(next() % 16) - 12);
    cases.push_back({x, c, int64_t(next() % 20000)});
  }
  for (const Case& k : cases) {
    float slow = k.x;
    for (int64_t i = 0; i < k.n; ++i) slow += k.c;
    const float fast = sw::AddRepeated(k.x, k.c, k.n);
    EXPECT_TRUE(SameBits(fast, slow))
        << k.x << " + " << k.c << " x " << k.n << ": " << fast << " instead of " << slow;
  }
}

// A clock kept by summing every frame's step, the way an animation keeps its time; told to, it
// sleeps while far from the camera (or until a time).
class SummingClock : public sw::Component {
 public:
  bool sleeps = false;
  double until = -1;
  float reach = 10;
  float sum = 0;
  int updates = 0, wakes = 0;
  int64_t wokeIn = -1;
  void Update() override {
    ++updates;
    sum += sw::Time::deltaTime();
    if (!sleeps) return;
    if (until >= 0) {
      if (sw::Time::timeAsDouble() < until) SleepUntil(until);
      return;
    }
    const float y = object().position().y;
    if (std::fabs(y - sw::Camera::main()->object().position().y) > reach) SleepWhileFar(y, reach);
  }
  void OnWake(const sw::MissedSteps& missed) override {
    sum = missed.Accumulate(sum);
    ++wakes;
    wokeIn = sw::Time::frameCount();
  }
};

// The same clock kept by a routine at the end of every frame; told to, it looks whether it is
// far before its first wait.
class SummingRoutine : public sw::Component {
 public:
  bool sleeps = false, looksAtOnce = false;
  float sum = 0;
  int ticks = 0, wakes = 0;
  void Start() override { StartRoutine(Count()); }
  sw::Routine Count() {
    for (bool first = true;; first = false) {
      if (!first || !looksAtOnce) co_await sw::EndOfFrame();
      const float y = object().position().y;
      if (sleeps && std::fabs(y - sw::Camera::main()->object().position().y) > 10) {
        const sw::MissedSteps missed = co_await sw::SleepWhileFar(y, 10);
        sum = missed.Accumulate(sum);
        ++wakes;
        if (!sw::Time::inEndOfFrame()) continue;  // woken outside its step: the next one is its
      }
      sum += sw::Time::deltaTime();
      ++ticks;
    }
  }
};

struct Scene {
  sw::Object* camera;
  sw::Object* far;  // the sleeper's object and its twin's, high above the camera
  sw::Object* twin;
};

Scene TwoFarClocks(float height) {
  Scene s;
  s.camera = sw::World::Get().CreateObject("Camera");
  s.camera->AddComponent<sw::Camera>();
  s.far = sw::World::Get().CreateObject("Sleeper");
  s.far->localPosition = {0, height, 0};
  s.twin = sw::World::Get().CreateObject("Twin");
  s.twin->localPosition = {0, height, 0};
  return s;
}

// The scale of the clock changes while it sleeps: slow motion, a pause, play again.
void SteppedScales() {
  for (float scale : {1.0f, 0.37f, 0.0f, 1.0f}) {
    sw::Time::SetTimeScale(scale);
    Step(23);
  }
}

TEST(Sleep, AFarComponentLeavesTheFrameAndWakesWhereAnAwakeTwinIs) {
  seaward::test::Fresh();
  Scene s = TwoFarClocks(100);
  auto* sleeper = s.far->AddComponent<SummingClock>();
  sleeper->sleeps = true;
  auto* twin = s.twin->AddComponent<SummingClock>();
  Step();  // starts
  Step();  // the sleeper's one Update: far, it sleeps
  EXPECT_TRUE(sleeper->asleep());
  SteppedScales();
  EXPECT_EQ(sleeper->updates, 1) << "asleep, it is never visited";
  EXPECT_EQ(sleeper->wakes, 0);
  EXPECT_EQ(sw::World::Get().SleeperCount(), 1u);

  // The camera comes within reach between two frames: the next frame's update step wakes it
  // before its Update, and the two clocks agree to the bit.
  s.camera->localPosition = {s.camera->localPosition.x, 90.5f, s.camera->localPosition.z};
  Step();
  EXPECT_EQ(sleeper->wakes, 1);
  EXPECT_EQ(sleeper->wokeIn, sw::Time::frameCount());
  EXPECT_EQ(sleeper->updates, 2);
  EXPECT_TRUE(SameBits(sleeper->sum, twin->sum)) << sleeper->sum << " vs " << twin->sum;
  Step(5);
  EXPECT_EQ(sleeper->updates, 7) << "near, it runs every frame";

  // Far again: asleep again. Disabled while asleep, it first learns what it missed.
  s.camera->localPosition = {s.camera->localPosition.x, 0, s.camera->localPosition.z};
  Step();
  EXPECT_TRUE(sleeper->asleep());
  SteppedScales();
  sleeper->SetEnabled(false);
  EXPECT_EQ(sleeper->wakes, 2);
  EXPECT_TRUE(SameBits(sleeper->sum, twin->sum));
  EXPECT_EQ(sw::World::Get().SleeperCount(), 0u);
}

TEST(Sleep, AComponentAsleepUntilATimeWakesInTheFirstUpdateAtThatTime) {
  seaward::test::Fresh();
  Scene s = TwoFarClocks(0);
  auto* sleeper = s.far->AddComponent<SummingClock>();
  sleeper->sleeps = true;
  sleeper->until = 1.0;
  auto* twin = s.twin->AddComponent<SummingClock>();
  int64_t due = -1;
  for (int i = 0; i < 120 && sleeper->wakes == 0; ++i) {
    Step();
    if (due < 0 && sw::Time::timeAsDouble() >= 1.0) due = sw::Time::frameCount();
  }
  EXPECT_EQ(sleeper->wokeIn, due);
  EXPECT_EQ(sleeper->updates, 2);  // the first, and the one in the frame it woke
  EXPECT_TRUE(SameBits(sleeper->sum, twin->sum));
}

TEST(Sleep, AFarRoutineIsNotResumedAndWakesWhereAnAwakeTwinIs) {
  seaward::test::Fresh();
  Scene s = TwoFarClocks(100);
  auto* sleeper = s.far->AddComponent<SummingRoutine>();
  sleeper->sleeps = true;
  auto* twin = s.twin->AddComponent<SummingRoutine>();
  Step(2);
  EXPECT_EQ(sw::World::Get().routines().SleeperCount(), 1u);
  SteppedScales();
  EXPECT_EQ(sleeper->ticks, 0);

  // Near in the end-of-frame step: it wakes there and takes its turn in the same step.
  s.camera->localPosition = {s.camera->localPosition.x, 95, s.camera->localPosition.z};
  Step();
  EXPECT_EQ(sleeper->wakes, 1);
  EXPECT_TRUE(SameBits(sleeper->sum, twin->sum)) << sleeper->sum << " vs " << twin->sum;

  // Woken outside its step (a dump of the world): up to date now, its next turn the next step.
  s.camera->localPosition = {s.camera->localPosition.x, 0, s.camera->localPosition.z};
  SteppedScales();
  sw::World::Get().WakeAll();
  EXPECT_EQ(sleeper->wakes, 2);
  EXPECT_TRUE(SameBits(sleeper->sum, twin->sum));
  s.camera->localPosition = {s.camera->localPosition.x, 95, s.camera->localPosition.z};
  Step(3);
  EXPECT_TRUE(SameBits(sleeper->sum, twin->sum)) << "one turn a frame, no more";
  s.camera->localPosition = {s.camera->localPosition.x, 0, s.camera->localPosition.z};
  Step();

  // A sleeper whose component goes is let go.
  EXPECT_EQ(sw::World::Get().routines().SleeperCount(), 1u);
  sw::World::Get().Destroy(s.far);
  Step();
  EXPECT_EQ(sw::World::Get().routines().SleeperCount(), 0u);
}

// A fresh program (ResetProgram, as the bot does before each of its runs) knows nothing of the
// frames of the one before: a routine asleep before its first end-of-frame step is told every
// frame it missed.
TEST(Sleep, ARoutineAsleepFromTheStartOfAFreshProgramIsToldEveryFrameItMissed) {
  seaward::test::Fresh();
  TwoFarClocks(0).far->AddComponent<SummingRoutine>();
  Step(300);
  seaward::test::Fresh();
  Scene s = TwoFarClocks(100);
  auto* sleeper = s.far->AddComponent<SummingRoutine>();
  sleeper->sleeps = sleeper->looksAtOnce = true;
  auto* twin = s.twin->AddComponent<SummingRoutine>();
  Step(40);
  EXPECT_EQ(sw::World::Get().routines().SleeperCount(), 1u);
  s.camera->localPosition = {s.camera->localPosition.x, 95, s.camera->localPosition.z};
  Step();
  EXPECT_EQ(sleeper->wakes, 1);
  EXPECT_EQ(twin->ticks, 41);
  EXPECT_TRUE(SameBits(sleeper->sum, twin->sum)) << sleeper->sum << " vs " << twin->sum;
}

// A dive of a tall tower played twice, sleepers allowed and not: the same trace and the same
// world, object for object, field for field, at every look. Once at the one step, once with the
// time scale changed every few seconds (each change a new run in the step log, which the far
// clouds, birds and wings are told from), and once more so after standing on the top for an
// hour of frames first: the log holds a run for each change and no more.
struct Stand {
  bool scaled;
  int idle;  // frames standing on the top first, unlooked at
};
void PrintTo(const Stand& s, std::ostream* os) {
  *os << (s.scaled ? "the time scale changed every 200 frames" : "the one step") << ", " << s.idle
      << " frames standing";
}
class TallDive : public ::testing::TestWithParam<Stand> {};

TEST_P(TallDive, IsTheSameWithSleepersAsWithout) {
  const Stand stand = GetParam();
  auto play = [stand](bool sleeping, size_t* mostAsleep, size_t* mostLogged, size_t* changes) {
    seaward::test::Fresh();
    sw::Sleeping::allowed = sleeping;
    sw::Host::SetFactory(
        [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
    std::string err;
    EXPECT_TRUE(sw::SceneLibrary::AddOverride("Manager", "ForceStartingJumpTo", 40, &err)) << err;
    std::ostringstream trace;
    sw::Trace::Open(&trace);
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    std::string looks;
    for (int at = 1; at <= 1500 + stand.idle; ++at) {
      const int frame = at > 100 + stand.idle ? at - stand.idle : std::min(at, 100);
      const bool standing = at > 100 && at <= 100 + stand.idle;
      sw::InputFrame in;
      in.pointerPos = {540, 960};
      // A jump from the top, a steer in the air, and again after the dive.
      if (!standing) {
        if (frame == 150 || frame == 900) in.pointerPressed = in.pointerHeld = true;
        if ((frame > 150 && frame < 175) || (frame > 900 && frame < 930)) in.pointerHeld = true;
        if (frame == 175 || frame == 930) in.pointerReleased = true;
        if (frame == 400) {
          in.pointerPressed = in.pointerHeld = true;
          in.pointerPos = {100, 960};
        }
        if (frame == 401) {
          in.pointerReleased = true;
          in.pointerPos = {100, 960};
        }
      }
      if (stand.scaled && at % 200 == 0) {
        constexpr float kScales[] = {0.5f, 1.25f, 0.75f, 1.0f};
        sw::Time::SetTimeScale(kScales[(at / 200) % 4]);
      }
      const float before = sw::Time::deltaTime();
      sw::World::Get().Frame(1.0 / 60.0, in);
      *changes += sw::Time::deltaTime() != before;  // ours, and the game's own
      *mostAsleep = std::max(*mostAsleep, sw::World::Get().SleeperCount());
      *mostLogged = std::max(*mostLogged, sw::World::Get().steps().runs());
      if (!standing && frame % 250 == 0) looks += sw::DumpWorld().dump() + "\n";
    }
    sw::Trace::Close();
    return trace.str() + looks;
  };
  size_t asleep = 0, never = 0, logged = 0, loggedAwake = 0, changes = 0, changesAwake = 0;
  const std::string with = play(true, &asleep, &logged, &changes);
  const std::string without = play(false, &never, &loggedAwake, &changesAwake);
  EXPECT_GT(asleep, 50u) << "the tower is tall enough for clouds and birds to sleep";
  EXPECT_EQ(never, 0u);
  EXPECT_TRUE(with == without)
      << "the runs part at byte "
      << std::mismatch(with.begin(), with.end(), without.begin(), without.end()).first -
             with.begin();
  // A run for each change of the step, however long the stand.
  EXPECT_LE(logged, changes + 1);
  sw::Sleeping::allowed = true;
}

INSTANTIATE_TEST_SUITE_P(Sleep, TallDive,
                         ::testing::Values(Stand{false, 0}, Stand{true, 0},
                                           Stand{true, 60 * 60 * 60}),
                         [](const auto& info) {
                           return std::string(info.param.scaled ? "TheScaleChanging" : "OneStep") +
                                  (info.param.idle ? "AfterAnHourStanding" : "");
                         });

}  // namespace
