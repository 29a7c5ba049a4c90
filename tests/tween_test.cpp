/*
 * Drives TweenEngine with hand-picked time steps and checks what its tweens write back through
 * their setters. A table of float timelines covers easing, delays, loops, pausing, killing and
 * completing: each row builds one tween, pokes it between updates and compares the target after
 * every frame. Separate tests cover the vector, colour, rotation and shake tweens, linked
 * lifetimes, update order, callbacks that change the engine in the middle of an update, and
 * handles that are empty or outlive their tween. Setters and getters capture locals by reference,
 * so those locals must stay alive for as long as the engine may still call them.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace sw {
namespace {

// A tween's target that also counts its writes. The count tells a tween that was not run from one
// that ran and wrote the same value again, which the value alone cannot show.
struct FloatTarget {
  float value = 0;
  int sets = 0;
};

// Builds the usual float tween on a target. Both lambdas hold a reference to the target, so it
// must neither move nor die while the tween can still run.
Tween FloatTween(TweenEngine& engine, FloatTarget& t, float end, float duration) {
  return engine.To([&t] { return t.value; },
                   [&t](float v) {
                     t.value = v;
                     ++t.sets;
                   },
                   end, duration);
}

using Action = std::function<void(Tween&, FloatTarget&)>;

// One engine frame: the time it advances by, an optional poke at the tween or target first, and
// what the target should read afterwards.
struct Frame {
  // Passed as the first argument of Update: game time, which is 0 while the game is paused.
  float scaledDt;
  // Passed as the second argument of Update: the clock that tweens set to RealTime(true) follow
  // instead.
  float unscaledDt;
  float expect;
  // Runs before the frame's Update, so with a time step of 0 the expected value shows the effect
  // of the poke alone.
  Action before = nullptr;
  float elapsed = -1;  // checked when >= 0
};
Frame At(float dt, float expect, Action before = nullptr, float elapsed = -1) {
  return {dt, dt, expect, std::move(before), elapsed};
}
// Gives the two clocks different steps, to show which one a tween follows. The omitted members
// keep their defaults: no poke and no check of the elapsed time.
Frame Times(float scaledDt, float unscaledDt, float expect) {
  return {scaledDt, unscaledDt, expect};
}

// One row of the timeline table: a tween from one value to another, the frames it is taken
// through, and the state expected after the last of them.
struct FloatCase {
  const char* name;
  float from, to, duration;
  // Applied once, before the first frame. Null leaves the tween with its defaults, including the
  // default ease.
  std::function<void(Tween&)> configure;
  std::vector<Frame> frames;
  // How often OnComplete must have fired by the end of the row, so a second firing fails as surely
  // as a lacking one.
  int completions;
  // Also settles the expected engine count: 1 when true, 0 when false.
  bool activeAfter;
  bool completeAfter;
};

// Writes the value without counting it in sets, as if something other than the tween had moved the
// target.
Action MoveTo(float v) {
  return [v](Tween&, FloatTarget& t) { t.value = v; };
}
const Action kPause = [](Tween& tw, FloatTarget&) { tw.Pause(); };
const Action kPlay = [](Tween& tw, FloatTarget&) { tw.Play(); };
// The argument chooses between stopping where the value stands (false) and first jumping to the
// final value (true).
const Action kKill = [](Tween& tw, FloatTarget&) { tw.Kill(false); };
const Action kKillComplete = [](Tween& tw, FloatTarget&) { tw.Kill(true); };
const Action kComplete = [](Tween& tw, FloatTarget&) { tw.Complete(); };

// Sets a linear ease before any further settings, so expected values are plain fractions of the
// distance: 0.25 of the way from 0 to 10 is 2.5.
std::function<void(Tween&)> Linear(std::function<void(Tween&)> more = nullptr) {
  return [more](Tween& t) {
    t.Ease(ease::kLinear);
    if (more) more(t);
  };
}

const std::vector<FloatCase>& FloatCases() {
  // Incremental loops start each cycle where the previous one ended. From 2 to 5 the step is 3, so
  // the second cycle runs from 5 to 8 and reads 6.5 at its middle.
  static const std::vector<FloatCase> cases = {
      {"linear run",
       0,
       10,
       1,
       Linear(),
       {At(0.25f, 2.5f), At(0.25f, 5), At(0.5f, 10)},
       1,
       false,
       false},
      {"default ease is OutQuad",
       0,
       10,
       1,
       nullptr,
       {At(0.5f, 7.5f), At(0.5f, 10)},
       1,
       false,
       false},
      {"nothing moves during the delay",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Delay(0.5f); }),
       {At(0.25f, 0), At(0.25f, 0), At(0.5f, 5), At(0.5f, 10)},
       1,
       false,
       false},
      {"time left over after the delay counts",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Delay(0.5f); }),
       {At(0.75f, 2.5f, nullptr, 0.25f)},
       0,
       true,
       false},
      {"start is read when the delay ends",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Delay(0.5f); }),
       {At(0.25f, 0), At(0.25f, 4, MoveTo(4)), At(0.5f, 7), At(0.5f, 10)},
       1,
       false,
       false},
      {"zero duration lands at the first update", 0, 10, 0, nullptr, {At(0, 10)}, 1, false, false},
      {"zero duration after a delay",
       0,
       10,
       0,
       [](Tween& t) { t.Delay(0.5f); },
       {At(0.4f, 0), At(0.2f, 10)},
       1,
       false,
       false},
      {"restart loops jump back to the start",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(3); }),
       {At(0.5f, 5), At(0.6f, 1), At(1, 1), At(0.9f, 10)},
       1,
       false,
       false},
      {"an exact cycle end hands over to the next cycle",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(2); }),
       {At(1, 0), At(1, 10)},
       1,
       false,
       false},
      {"overshoot carries into the next cycle",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(2); }),
       {At(0.6f, 6, nullptr, 0.6f), At(0.6f, 2, nullptr, 0.2f)},
       0,
       true,
       false},
      {"ping-pong with 2 loops ends at the start",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(2, LoopType::PingPong); }),
       {At(0.5f, 5), At(0.75f, 7.5f), At(0.75f, 0)},
       1,
       false,
       false},
      {"ping-pong with 3 loops ends at the end",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(3, LoopType::PingPong); }),
       {At(1.25f, 7.5f), At(1, 2.5f), At(0.75f, 10)},
       1,
       false,
       false},
      {"ping-pong retraces the eased path backwards",
       0,
       10,
       1,
       [](Tween& t) { t.Loop(2, LoopType::PingPong); },
       {At(1.25f, 9.375f)},
       0,
       true,
       false},
      {"incremental relative move of 1 with 3 loops ends 3 away",
       0,
       1,
       1,
       Linear([](Tween& t) { t.Relative(true).Loop(3, LoopType::Incremental); }),
       {At(1, 1), At(0.5f, 1.5f), At(1.5f, 3)},
       1,
       false,
       false},
      {"incremental from an absolute end",
       2,
       5,
       1,
       Linear([](Tween& t) { t.Loop(2, LoopType::Incremental); }),
       {At(1.5f, 6.5f), At(0.5f, 8)},
       1,
       false,
       false},
      {"endless loops never complete",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(-1); }),
       {At(0.5f, 5), At(100.25f, 7.5f)},
       0,
       true,
       false},
      {"endless ping-pong keeps its direction across a long hitch",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(-1, LoopType::PingPong); }),
       {At(3.25f, 7.5f)},
       0,
       true,
       false},
      {"endless loops with zero duration hold the end",
       0,
       10,
       0,
       [](Tween& t) { t.Loop(-1); },
       {At(0.1f, 10), At(0.1f, 10)},
       0,
       true,
       false},
      {"a long hitch finishes finite loops",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(3); }),
       {At(50, 10)},
       1,
       false,
       false},
      {"without auto-kill the finished tween stays, completing once",
       0,
       10,
       1,
       Linear([](Tween& t) { t.KeepAtEnd(); }),
       {At(1, 10), At(1, 10)},
       1,
       true,
       true},
      {"game time stands still while the game is paused",
       0,
       10,
       1,
       Linear(),
       {Times(0, 0.5f, 0), Times(0.5f, 0, 5)},
       0,
       true,
       false},
      {"real-time tweens run while the game is paused",
       0,
       10,
       1,
       Linear([](Tween& t) { t.RealTime(true); }),
       {Times(0, 0.5f, 5), Times(0.5f, 0, 5), Times(0, 0.5f, 10)},
       1,
       false,
       false},
      {"pause stops, play resumes",
       0,
       10,
       1,
       Linear(),
       {At(0.25f, 2.5f), At(0.5f, 2.5f, kPause), At(0.25f, 5, kPlay)},
       0,
       true,
       false},
      {"pausing during the delay holds the delay",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Delay(0.5f).Pause(); }),
       {At(1, 0), At(0.5f, 0, kPlay), At(0.5f, 5)},
       0,
       true,
       false},
      {"kill leaves the value where it is",
       0,
       10,
       1,
       Linear(),
       {At(0.5f, 5), At(0.5f, 5, kKill)},
       0,
       false,
       false},
      {"kill with complete jumps to the end",
       0,
       10,
       1,
       Linear(),
       {At(0.25f, 2.5f), At(0, 10, kKillComplete)},
       1,
       false,
       false},
      {"kill with complete during the delay starts from where the target is",
       0,
       5,
       1,
       Linear([](Tween& t) { t.Delay(1).Relative(true); }),
       {At(0.5f, 0), At(0, 8,
                        [](Tween& tw, FloatTarget& t) {
                          // The delay of 1 has not run out at 0.5, so the start has not been read
                          // yet. Killing with completion must read it now: 3 plus the relative 5
                          // gives 8, where a start read at creation would give 5.
                          t.value = 3;
                          tw.Kill(true);
                        })},
       1,
       false,
       false},
      {"complete of a ping-pong lands where the last cycle ends",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(2, LoopType::PingPong); }),
       {At(0.5f, 5), At(0, 0, kComplete)},
       1,
       false,
       false},
      {"complete of incremental loops adds every cycle",
       0,
       1,
       1,
       Linear([](Tween& t) { t.Relative(true).Loop(3, LoopType::Incremental); }),
       {At(0.5f, 0.5f), At(0, 3, kComplete)},
       1,
       false,
       false},
      {"complete without auto-kill keeps the tween",
       0,
       10,
       1,
       Linear([](Tween& t) { t.KeepAtEnd(); }),
       {At(0, 10, kComplete), At(0.5f, 10)},
       1,
       true,
       true},
      {"complete does nothing on endless loops",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(-1); }),
       {At(0.25f, 2.5f), At(0.25f, 5, kComplete)},
       0,
       true,
       false},
      {"kill with complete on endless loops just kills",
       0,
       10,
       1,
       Linear([](Tween& t) { t.Loop(-1); }),
       {At(0.25f, 2.5f), At(0.25f, 2.5f, kKillComplete)},
       0,
       false,
       false},
      {"relative end is added to the start",
       2,
       3,
       1,
       Linear([](Tween& t) { t.Relative(true); }),
       {At(0.5f, 3.5f), At(0.5f, 5)},
       1,
       false,
       false},
  };
  return cases;
}

TEST(Tween, FloatTimeline) {
  for (const FloatCase& c : FloatCases()) {
    SCOPED_TRACE(c.name);
    // A new engine for each row keeps a tween left active by one row, such as an endless loop, out
    // of the next row's count.
    TweenEngine engine;
    FloatTarget target{c.from};
    int completions = 0;
    Tween tween = FloatTween(engine, target, c.to, c.duration);
    // Registered before the row's own settings, so completions caused by any frame or poke are
    // counted.
    tween.OnComplete([&] { ++completions; });
    if (c.configure) c.configure(tween);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      const Frame& f = c.frames[i];
      // The poke comes before the update, so a tween paused here already stands still in this
      // frame.
      if (f.before) f.before(tween, target);
      engine.Update(f.scaledDt, f.unscaledDt);
      EXPECT_NEAR(target.value, f.expect, 1e-4) << "after frame " << i;
      // Only rows that set an elapsed time are checked. After a delay of 0.5, a step of 0.75 must
      // read 0.25, because the delay does not count as elapsed.
      if (f.elapsed >= 0) {
        EXPECT_NEAR(tween.Elapsed(), f.elapsed, 1e-5) << "after frame " << i;
      }
    }
    EXPECT_EQ(completions, c.completions);
    EXPECT_EQ(tween.IsActive(), c.activeAfter);
    EXPECT_EQ(tween.IsComplete(), c.completeAfter);
    // Checked apart from the handle's answer: the engine must have dropped a finished tween, not
    // merely marked its handle inactive.
    EXPECT_EQ(engine.ActiveCount(), c.activeAfter ? 1u : 0u);
  }
}

// Gives every channel its own distance or direction, so swapped or skipped channels show up. The
// numbers are exact in binary floating point, which lets the halfway values be compared with
// equality.
TEST(Tween, EveryValueTypeMovesEachChannel) {
  TweenEngine engine;
  Vec2 v2{0, 10};
  Vec3 v3{1, 2, 3};
  Color col{0, 0, 0, 1};
  engine.To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2{10, 0}, 1).Ease(ease::kLinear);
  // Relative, so the end given is an offset: {1, 2, 3} plus {3, 2, -1} ends at {4, 4, 2} and
  // passes {2.5, 3, 2.5} halfway.
  engine.To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3{3, 2, -1}, 1)
      .Ease(ease::kLinear)
      .Relative(true);
  engine.To([&] { return col; }, [&](Color c) { col = c; }, Color{1, 0.5f, 0.25f, 0}, 1)
      .Ease(ease::kLinear);
  engine.Update(0.5f, 0.5f);
  EXPECT_EQ(v2, (Vec2{5, 5}));
  EXPECT_EQ(v3, (Vec3{2.5f, 3, 2.5f}));
  EXPECT_EQ(col, (Color{0.5f, 0.25f, 0.125f, 0.5f}));
  engine.Update(0.5f, 0.5f);
  EXPECT_EQ(v2, (Vec2{10, 0}));
  EXPECT_EQ(v3, (Vec3{4, 4, 2}));
  EXPECT_EQ(col, (Color{1, 0.5f, 0.25f, 0}));
}

// Angles are compared as directions: 360 and 0 are the same heading.
float AngleGap(float a, float b) {
  // fmod keeps the sign of the difference and leaves it between -360 and 360; the next two lines
  // fold it into half a turn. For 350 and 10 the difference 340 becomes -20, a gap of 20.
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

// Checks the headings on the way as well as the end, since both ways round arrive at the same
// angle. From 350 to 10 the short way is +20, passing 355 and then 360, which is the heading 0;
// the long way would pass 265.
TEST(Tween, RotateTurnsTheShortWay) {
  struct Row {
    float from, to, quarter, half;
  };
  // Each axis of one tween takes a row; a long way round would miss the quarter-way heading.
  const Row rows[][3] = {
      {{350, 10, 355, 0}, {10, 350, 5, 0}, {-170, 170, -175, 180}},
      {{0, 90, 22.5f, 45}, {0, -90, -22.5f, -45}, {720, 30, 727.5f, 15}},
  };
  for (const auto& axes : rows) {
    TweenEngine engine;
    Vec3 rot{axes[0].from, axes[1].from, axes[2].from};
    engine
        .Rotate([&] { return rot; }, [&](Vec3 v) { rot = v; },
                Vec3{axes[0].to, axes[1].to, axes[2].to}, 1)
        .Ease(ease::kLinear);
    // Indexed by step, then by axis, so that one run of the tween can be checked axis by axis
    // afterwards.
    float got[3][3];
    for (int step = 0; step < 3; ++step) {
      // The steps add up to 0.25, 0.5 and 1 of the duration. Unscaled time stays at 0, so the turn
      // has to follow game time.
      engine.Update(step == 0 ? 0.25f : step == 1 ? 0.25f : 0.5f, 0);
      got[step][0] = rot.x;
      got[step][1] = rot.y;
      got[step][2] = rot.z;
    }
    for (int a = 0; a < 3; ++a) {
      SCOPED_TRACE(testing::Message() << axes[a].from << " -> " << axes[a].to);
      EXPECT_LT(AngleGap(got[0][a], axes[a].quarter), 1e-3);
      EXPECT_LT(AngleGap(got[1][a], axes[a].half), 1e-3);
      EXPECT_EQ(got[2][a], axes[a].to);  // lands on the angle it was given
    }
  }

  // Relative turns are taken as given: a full spin is not shortened to nothing.
  TweenEngine engine;
  // Starts at 10 so that a full turn reads 190 halfway and 370 at the end; the result is not
  // wrapped back to 10.
  Vec3 rot{0, 0, 10};
  engine.Rotate([&] { return rot; }, [&](Vec3 v) { rot = v; }, Vec3{0, 0, 360}, 1)
      .Ease(ease::kLinear)
      .Relative(true);
  engine.Update(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(rot.z, 190);
  engine.Update(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(rot.z, 370);
}

// The positions recorded after each update, and the position the shake began from.
struct ShakeRun {
  std::vector<Vec3> frames;
  Vec3 start;
};

// Runs one shake to its end in steps of 1/60. All randomness comes from the generator seeded here,
// so the same arguments give the same path.
ShakeRun RunShake(unsigned seed, bool fadeOut, float strength, float duration, int vibrato,
                  float randomness) {
  TweenEngine engine;
  std::mt19937 rng(seed);
  ShakeRun run{{}, Vec3{3, -2, 5}};
  Vec3 pos = run.start;
  engine.Shake(
      [&] { return pos; }, [&](Vec3 v) { pos = v; }, duration, strength, vibrato, randomness,
      fadeOut,
      [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); });
  // The cap of 200 frames is about 3.3 seconds, longer than any duration used here, and stops a
  // shake that never ends from hanging the test. The update that finishes the tween is still
  // recorded, so the last entry is its final position.
  for (int i = 0; i < 200 && engine.ActiveCount() > 0; ++i) {
    engine.Update(1.0f / 60, 1.0f / 60);
    run.frames.push_back(pos);
  }
  return run;
}

TEST(Tween, ShakeStaysNearAndEndsWhereItStarted) {
  struct Row {
    bool fadeOut;
    float strength, duration;
    int vibrato;
    float randomness;
  };
  const Row rows[] = {{false, 0.5f, 1, 10, 90},
                      {true, 2, 1, 20, 90},
                      {true, 1, 0.5f, 30, 0},
                      {false, 1, 2, 5, 180}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "strength " << r.strength << " fade " << r.fadeOut);
    ShakeRun run = RunShake(7, r.fadeOut, r.strength, r.duration, r.vibrato, r.randomness);
    // Must abort rather than continue: back() on an empty vector is undefined.
    ASSERT_FALSE(run.frames.empty());
    EXPECT_EQ(run.frames.back(), run.start);  // exactly, not nearly
    float widest = 0;
    const size_t n = run.frames.size();
    for (size_t i = 0; i < n; ++i) {
      Vec3 off = run.frames[i] - run.start;
      // The shake moves x and y and leaves depth alone.
      EXPECT_EQ(off.z, 0);
      // The strength bounds the length of the whole offset, not each axis; the small factor allows
      // for float rounding.
      EXPECT_LE(off.Length(), r.strength * 1.0001f) << "frame " << i;
      widest = std::max(widest, off.Length());
      if (r.fadeOut) {
        // Each offset shrinks with the time left; one offset's worth of slack for the swing.
        float timeLeft = 1 - static_cast<float>(i + 1) / n;
        // The time one offset lasts, as a share of the run, times the strength. With strength 2,
        // vibrato 20 and duration 1 that is 0.1, so halfway through the bound is 1 + 0.1.
        float slack = r.strength / (r.vibrato * r.duration);
        EXPECT_LE(off.Length(), r.strength * timeLeft + slack + 1e-4f) << "frame " << i;
      }
    }
    // The bounds above would also hold for a tween that never moved; this one rules that out.
    EXPECT_GT(widest, r.strength * 0.5f);  // it really shook
  }
}

TEST(Tween, ShakeIsRepeatableFromTheSeed) {
  ShakeRun a = RunShake(42, true, 1, 1, 15, 60);
  ShakeRun b = RunShake(42, true, 1, 1, 15, 60);
  ShakeRun c = RunShake(43, true, 1, 1, 15, 60);
  EXPECT_EQ(a.frames, b.frames);
  // A different seed must change the path, otherwise the equality above could hold because the
  // random source was ignored.
  EXPECT_NE(a.frames, c.frames);
}

TEST(Tween, ShakeCentresOnWhereTheTargetIsAfterTheDelay) {
  TweenEngine engine;
  Vec3 pos{0, 0, 0};
  Tween t = engine.Shake([&] { return pos; }, [&](Vec3 v) { pos = v; }, 0.5f, 1, 20, 90, true,
                         [](float a, float b) { return (a + b) / 3; });
  t.Delay(0.2f);
  engine.Update(0.1f, 0.1f);
  // Moved at 0.1, while the delay of 0.2 still runs, so the shake has to centre here and not on
  // the position at creation.
  pos = {4, 4, 1};
  // Brings the total to 0.6, which is 0.4 into a shake of 0.5: still running, so the kill below
  // has an offset to undo.
  for (int i = 0; i < 5; ++i) engine.Update(0.1f, 0.1f);
  EXPECT_LE((pos - Vec3{4, 4, 1}).Length(), 1.0001f);
  EXPECT_NE(pos, (Vec3{4, 4, 1}));
  t.Kill(true);  // the final set is the start value, however the shake ends
  EXPECT_EQ(pos, (Vec3{4, 4, 1}));
}

// With steps of 0.1 and a delay of 0.15, the link expires at 0, at 0.1 inside the delay, and at
// 0.3 with the tween already moving.
TEST(Tween, ExpiredLinkRemovesTheTweenSilently) {
  // Expiring before the first update, during the delay, and mid-run.
  for (int expireAfterFrames : {0, 1, 3}) {
    SCOPED_TRACE(expireAfterFrames);
    TweenEngine engine;
    FloatTarget target;
    auto token = std::make_shared<int>(0);
    int completions = 0;
    Tween t = FloatTween(engine, target, 10, 1).Delay(0.15f).LiveWith(token).OnComplete([&] {
      ++completions;
    });
    for (int i = 0; i < expireAfterFrames; ++i) engine.Update(0.1f, 0.1f);
    // Taken just before the link expires. Comparing the count as well as the value catches a late
    // write of an unchanged value.
    const int setsBefore = target.sets;
    const float valueBefore = target.value;
    // Drops the only owner the test holds. The handle must turn inactive at once, without waiting
    // for an update to notice.
    token.reset();
    EXPECT_FALSE(t.IsActive());
    t.Complete();  // must not reach a target that is gone
    engine.Update(0.1f, 0.1f);
    // Long enough to finish the delay and the whole run, so a tween that was still alive would
    // complete here.
    engine.Update(2, 2);
    EXPECT_EQ(target.sets, setsBefore);
    EXPECT_EQ(target.value, valueBefore);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(engine.ActiveCount(), 0u);
  }

  // While the token lives the tween runs as usual.
  TweenEngine engine;
  FloatTarget target;
  auto token = std::make_shared<int>(0);
  FloatTween(engine, target, 10, 1).LiveWith(token);
  engine.Update(1, 1);
  EXPECT_EQ(target.value, 10);
}

TEST(Tween, UpdatesInCreationOrder) {
  TweenEngine engine;
  std::vector<int> log;
  FloatTarget dummy;
  auto make = [&](int id) {
    // The setter logs its id instead of moving anything, and the duration of 10 keeps the tweens
    // running through both logged updates.
    return engine.To([&] { return dummy.value; }, [&log, id](float) { log.push_back(id); }, 1, 10);
  };
  make(1);
  Tween second = make(2);
  make(3);
  engine.Update(0.1f, 0.1f);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  log.clear();
  second.Kill();
  // Created after the second was killed: it must run last and not take over the freed place in the
  // order.
  make(4);
  engine.Update(0.1f, 0.1f);
  EXPECT_EQ(log, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(engine.ActiveCount(), 3u);
  engine.KillAll();
  EXPECT_EQ(engine.ActiveCount(), 0u);
  log.clear();
  engine.Update(0.1f, 0.1f);
  EXPECT_TRUE(log.empty());
}

TEST(Tween, CallbacksMayCreateAndKillTweensDuringUpdate) {
  {
    SCOPED_TRACE("a tween started from OnComplete waits for the next frame");
    TweenEngine engine;
    FloatTarget a, b;
    // The first tween ends exactly on this update. The one its callback starts must not use any of
    // the same step, so it reads 5, not more, after the next 0.5.
    FloatTween(engine, a, 1, 0.5f).OnComplete([&] {
      FloatTween(engine, b, 10, 1).Ease(ease::kLinear);
    });
    engine.Update(0.5f, 0.5f);
    EXPECT_EQ(b.sets, 0);
    EXPECT_EQ(engine.ActiveCount(), 1u);
    engine.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(b.value, 5);
  }
  {
    SCOPED_TRACE("a setter that keeps spawning tweens, growing the list mid-frame");
    TweenEngine engine;
    FloatTarget a;
    // Sized in advance for three frames of a hundred. Growing it later would move the targets that
    // the tweens refer to.
    std::vector<FloatTarget> spawned(300);
    size_t next = 0;
    engine.To([&] { return a.value; },
              [&](float) {
                for (int i = 0; i < 100; ++i) FloatTween(engine, spawned[next++], 1, 1);
              },
              1, 10);
    for (int frame = 0; frame < 3; ++frame) {
      engine.Update(0.1f, 0.1f);
      // The hundred born this frame have not moved yet; older ones have.
      for (size_t i = next - 100; i < next; ++i) EXPECT_EQ(spawned[i].sets, 0) << i;
      if (frame > 0) {
        // The last tween born in the previous frame has been updated exactly once since.
        EXPECT_EQ(spawned[next - 101].sets, 1);
      }
    }
    // The spawning tween itself plus three hundred spawned ones; with a duration of 1, none has
    // finished after 0.3.
    EXPECT_EQ(engine.ActiveCount(), 301u);
  }
  {
    SCOPED_TRACE("setters killing themselves, a later tween, and an earlier one");
    TweenEngine engine;
    FloatTarget a, b, c, d;
    // Declared before the setter that kills through them. It captures the variables by reference,
    // so it sees the handles assigned later.
    Tween tb, tc, td;
    Tween ta = FloatTween(engine, a, 1, 1);
    tb = engine.To([&] { return b.value; },
                   [&](float v) {
                     b.value = v;
                     ++b.sets;
                     tb.Kill();  // itself
                     tc.Kill();  // later, not yet run this frame
                     ta.Kill();  // earlier, already run
                   },
                   1, 1);
    tc = FloatTween(engine, c, 1, 1);
    td = FloatTween(engine, d, 1, 1);
    engine.Update(0.1f, 0.1f);
    EXPECT_EQ(a.sets, 1);
    EXPECT_EQ(b.sets, 1);
    EXPECT_EQ(c.sets, 0);
    EXPECT_EQ(d.sets, 1);
    engine.Update(0.1f, 0.1f);
    // No count has moved since the first update: a and b ran once each, and c was killed before
    // its turn.
    EXPECT_EQ(a.sets + b.sets + c.sets, 2);
    EXPECT_EQ(d.sets, 2);
    EXPECT_EQ(engine.ActiveCount(), 1u);
  }
  {
    SCOPED_TRACE("OnComplete completing or killing itself again fires once");
    TweenEngine engine;
    FloatTarget a;
    int calls = 0;
    Tween t;
    // KeepAtEnd leaves the tween in place after completing, so the Complete and Kill(true) inside
    // the callback act on a tween that still exists. Neither may call back again.
    t = FloatTween(engine, a, 1, 0.1f).KeepAtEnd().OnComplete([&] {
      ++calls;
      t.Complete();
      t.Kill(true);
    });
    engine.Update(1, 1);
    engine.Update(1, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t.IsActive());
  }
  {
    SCOPED_TRACE("pumping the engine from a setter does not advance anything twice");
    TweenEngine engine;
    FloatTarget a, b;
    int pumps = 0;
    engine.To([&] { return a.value; },
              [&](float) {
                // The counter lets only the first call pump the engine, so the test would end even
                // if the nested update ran setters.
                if (pumps++ == 0) engine.Update(0.5f, 0.5f);
              },
              1, 1);
    FloatTween(engine, b, 10, 1).Ease(ease::kLinear);
    engine.Update(0.1f, 0.1f);
    EXPECT_EQ(pumps, 1);
    // The outer step of 0.1 alone gives 1; had the nested 0.5 counted too, the value would be 6.
    EXPECT_FLOAT_EQ(b.value, 1);
  }
  {
    SCOPED_TRACE("KillAll from a callback stops the rest of the frame");
    TweenEngine engine;
    FloatTarget a, b, c;
    FloatTween(engine, a, 1, 1);
    engine.To([&] { return b.value; },
              [&](float) {
                ++b.sets;
                FloatTween(engine, c, 1, 1);  // born and killed in the same frame
                engine.KillAll();
                engine.Update(1, 1);  // pumping the engine from inside is ignored
              },
              1, 1);
    // Created after the killing tween, so its turn would come later in the same frame. Its setter
    // must not run even once.
    FloatTarget late;
    FloatTween(engine, late, 1, 1);
    engine.Update(0.1f, 0.1f);
    EXPECT_EQ(a.sets, 1);
    EXPECT_EQ(b.sets, 1);
    EXPECT_EQ(late.sets, 0);
    EXPECT_EQ(engine.ActiveCount(), 0u);
    engine.Update(0.1f, 0.1f);
    // Still one write for a and one for b: nothing survives into the next frame, including the
    // tween born just before KillAll.
    EXPECT_EQ(a.sets + b.sets + c.sets + late.sets, 2);
  }
}

TEST(Tween, HandlesAreSafeWhenEmptyOrDead) {
  Tween empty;
  // Settings on an empty handle must do nothing and still return something the chain can continue
  // on.
  empty.Ease(ease::kInBack).Delay(1).Loop(3).KeepAtEnd().Relative(true);
  empty.Pause();
  empty.Play();
  empty.Complete();
  empty.Kill(true);
  EXPECT_FALSE(empty.IsActive());
  EXPECT_FALSE(empty.IsPlaying());
  EXPECT_FALSE(empty.IsComplete());
  EXPECT_EQ(empty.Elapsed(), 0);

  FloatTarget target;
  Tween outlived;
  {
    TweenEngine engine;
    // An empty getter gives the engine nothing to read a start from, so the handle it returns is
    // inactive.
    EXPECT_FALSE(engine
                     .To(
                         std::function<float()>{}, [](float) {}, 1, 1)
                     .IsActive());

    Tween t = FloatTween(engine, target, 10, 1).Ease(ease::kLinear);
    Tween copy = t;
    copy.Pause();  // copies share one tween
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    engine.Update(1, 1);
    EXPECT_FALSE(copy.IsActive());
    // A finished tween cannot be brought back through an old handle.
    copy.Loop(5).Play();
    copy.Complete();
    engine.Update(1, 1);
    // The one write is from the update that finished the tween; replaying it through the copy
    // added none.
    EXPECT_EQ(target.sets, 1);
    EXPECT_EQ(engine.ActiveCount(), 0u);

    outlived = FloatTween(engine, target, 0, 1);
  }
  // The engine was destroyed at the end of the block, but the handle remains. Completing would
  // have set the target to 0, so the 10 checked below proves that nothing was written.
  outlived.Kill(true);
  EXPECT_FALSE(outlived.IsActive());
  EXPECT_EQ(target.value, 10);
}

}  // namespace
}  // namespace sw
