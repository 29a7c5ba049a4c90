// One game step whatever the display: the window's loop plays the steps that have come due at
// each picture it shows, and a run played that way at any rate, with a clock that wobbles and a
// long stall, is the run a headless one plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/play_frame.h"
#include "app/quick_taps.h"
#include "app/step_pacer.h"
#include "platform/builtin/render.h"
#include "platform/device/host.h"
#include "platform/objects/world.h"
#include "platform/render/draw_list.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "tests/harness.h"

namespace {

using seaward::kGameStep;
using seaward::kMaxStepsPerPicture;

// A display's clock: pictures `1/hz` apart, each off by up to `jitter` seconds (a fixed
// sequence), and one picture `stall` seconds late at `stallAt`.
struct Display {
  double hz;
  double jitter = 0;
  double stall = 0;
  int stallAt = -1;
};

std::vector<double> Pictures(const Display& d, double seconds) {
  std::vector<double> out;
  uint32_t state = 12345;
  double shown = 0, last = 0;
  for (int i = 0; shown < seconds; ++i) {
    state = state * 1664525u + 1013904223u;
    const double wobble = d.jitter * (double(state >> 8) / double(1u << 24) * 2 - 1);
    double at = (i + 1) / d.hz + wobble;
    if (d.stallAt >= 0 && i >= d.stallAt) at += d.stall;
    out.push_back(std::max(0.0, at - last));
    last = std::max(last, at);
    shown = at;
  }
  return out;
}

TEST(FixedStep, EveryDisplayPlaysSixtyStepsASecondAndAStallIsLetGo) {
  struct Case {
    const char* what;
    Display d;
    int most;  // the most steps a picture plays
  } cases[] = {
      {"60 Hz", {60}, 1},
      {"60 Hz, wobbling by 3 ms", {60, 0.003}, 1},
      {"120 Hz", {120, 0.0005}, 1},
      {"144 Hz", {144, 0.0005}, 1},
      {"90 Hz", {90, 0.0005}, 1},
      {"50 Hz", {50, 0.001}, 2},
      {"60 Hz with a 250 ms stall", {60, 0.001, 0.25, 200}, kMaxStepsPerPicture},
  };
  for (const Case& c : cases) {
    seaward::StepPacer pacer;
    const std::vector<double> pictures = Pictures(c.d, 10);
    long long steps = 0;
    int most = 0;
    double real = 0;
    for (double e : pictures) {
      const int n = pacer.Steps(e);
      steps += n;
      most = std::max(most, n);
      real += e;
    }
    EXPECT_EQ(most, c.most) << c.what;
    // Every step that came due is played, but for the stall's: of its 15 steps, four.
    const long long due = (long long)(real / kGameStep + 0.5) + 1;
    const long long lost = c.d.stall > 0 ? (long long)(c.d.stall / kGameStep) - 3 : 0;
    EXPECT_NEAR(double(steps), double(due - lost), 1.0) << c.what;
    EXPECT_EQ(pacer.slowed(), c.d.stall > 0 ? 1 : 0) << c.what;
  }
}

// What the window says between steps reaches the next step, in order, and a tap that comes and
// goes between two steps is still a press then a release.
TEST(FixedStep, InputSeenWithoutAStepReachesTheNextOne) {
  seaward::PendingInput pending;
  seaward::QuickTaps taps;
  seaward::FrameInput down, up, key;
  down.input.pointerPressed = down.input.pointerHeld = true;
  down.input.pointerPos = {10, 20};
  up.input.pointerReleased = true;
  up.input.pointerPos = {10, 20};
  key.input.keys.push_back({"Left", true});
  key.input.pointerPos = {10, 20};
  key.focus = -1;
  pending.Add(down);  // a picture without a step
  pending.Add(up);
  pending.Add(key);
  seaward::FrameInput first = pending.Take();
  taps.Split(first.input);
  EXPECT_TRUE(first.input.pointerPressed);
  EXPECT_FALSE(first.input.pointerReleased);
  ASSERT_EQ(first.input.keys.size(), 1u);
  EXPECT_EQ(first.focus, -1);
  seaward::FrameInput second = pending.Take();  // a second step in the same picture
  taps.Split(second.input);
  EXPECT_FALSE(second.input.pointerPressed);
  EXPECT_TRUE(second.input.pointerReleased);
  EXPECT_TRUE(second.input.keys.empty());
  EXPECT_EQ(second.focus, 0);
  EXPECT_EQ(second.input.pointerPos.x, 10);

  // Focus lost and back before a step: the loss, then the return a step later.
  seaward::FrameInput lost, back;
  lost.focus = -1;
  back.focus = 1;
  pending.Add(lost);
  pending.Add(back);
  EXPECT_EQ(pending.Take().focus, -1);
  EXPECT_EQ(pending.Take().focus, 1);
  EXPECT_EQ(pending.Take().focus, 0);
}

// A run of the gameplay scene: dives, a bird field, the frames' own lines. The display plays the
// steps its pictures bring, the picture built only at the last of them.
std::string PlayedRun(const std::vector<double>* pictures, long long steps) {
  seaward::test::Fresh();
  sw::Host::SetFactory(
      [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
  std::ostringstream trace;
  sw::Trace::Open(&trace);
  sw::Trace::frameLines = true;
  seaward::InputScript script;
  std::string err;
  EXPECT_TRUE(seaward::ParseInputScript(
      "60 down 540 960\n90 up\n200 down 540 960\n215 up\n230 tap 900 900\n"
      "400 down 540 960\n460 up\n480 key Left down\n490 key Left up\n",
      "script", script, &err))
      << err;
  sw::DrawList list;
  int pictures_built = 0;
  sw::World::Get().drawStep = [&] {
    sw::BuildDrawList(list);
    ++pictures_built;
  };
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  seaward::FrameInput in;
  std::vector<std::string> clicks;
  long long played = 0;
  if (!pictures) {
    for (; played < steps; ++played) {
      ScriptFrame(script, played + 1, in);
      PlayFrame(in, clicks);
    }
  } else {
    seaward::StepPacer pacer;
    for (size_t p = 0; p < pictures->size() && played < steps; ++p) {
      const int n = pacer.Steps((*pictures)[p]);
      for (int i = 0; i < n && played < steps; ++i, ++played) {
        ScriptFrame(script, played + 1, in);
        PlayFrame(in, clicks, i == n - 1);
      }
    }
    EXPECT_EQ(played, steps) << "the display ran out of pictures";
  }
  EXPECT_GT(pictures_built, 0);
  sw::World::Get().drawStep = nullptr;
  sw::Trace::frameLines = false;
  sw::Trace::Close();
  sw::World::Get().Reset();
  return trace.str();
}

TEST(FixedStep, ARunOnAnyDisplayIsTheHeadlessRun) {
  constexpr long long kSteps = 720;
  const std::string headless = PlayedRun(nullptr, kSteps);
  ASSERT_NE(headless.find("OnJump"), std::string::npos) << "the script dives";
  const Display displays[] = {
      {60, 0.002}, {120, 0.001}, {144, 0.001}, {50, 0.002}, {60, 0.004, 0.25, 100},
  };
  for (const Display& d : displays) {
    const std::vector<double> pictures = Pictures(d, 20);
    EXPECT_EQ(PlayedRun(&pictures, kSteps), headless) << d.hz << " Hz, stall " << d.stall;
  }
}

}  // namespace
