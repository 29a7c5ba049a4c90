// The figures a run's cost is judged by, one benchmark each: a falling frame and a crouching
// frame at 1, 100 and 1000 ladder segments, the desktop's draw list at those heights, leaving a
// tall run, and one save. The argument is the number of segments the run starts with
// (Manager.ForceStartingJumpTo). A tall tower should cost what a short one costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/setup.h"
#include "app/step_pacer.h"
#include "platform/base/statics.h"
#include "platform/builtin/render.h"
#include "platform/device/input_state.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/render/draw_list.h"
#include "platform/save/prefs.h"
#include "platform/save/settings_store.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/sleepers.h"
#include "platform/tween/tween.h"
#include "run/hazard_field.h"
#include "run/ladder.h"
#include "run/player.h"

namespace {

std::string DataDir(const char* what) {
  return (std::filesystem::temp_directory_path() /
          ("seaward-costs-bench-" + std::string(what) + "-" + std::to_string(getpid())))
      .string();
}

bool SetUp(int segments, const char* what, std::string* err, int width = 1080, int height = 1920) {
  seaward::Options o;
  o.headless = true;
  o.scene = "GAMEPLAY";
  o.screenWidth = width;
  o.screenHeight = height;
  o.dataDir = DataDir(what);
  o.sets.push_back("Manager.ForceStartingJumpTo=" + std::to_string(segments));
  // Birds pass through the character, so that one dive lasts as long as is measured.
  o.sets.push_back("Manager.invincibleMode=true");
  if (!seaward::SetUpEngine(o, SEAWARD_SOURCE_DIR "/build/seaward", err)) return false;
  if (!sw::SceneLibrary::Validate("GAMEPLAY", err)) return false;
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  return true;
}

void Step(const sw::InputFrame& in = {}) { sw::World::Get().Frame(1.0 / 60.0, in); }

sw::InputFrame Held() {
  sw::InputFrame f;
  f.pointerHeld = true;
  f.pointerPos = {540, 960};
  return f;
}

// Until the character stands on the ladder top, ready for a dive.
bool Ready() {
  using game::Player;
  for (int i = 0; i < 600 && !(Player::GameReady && Player::state == game::State::idle); ++i)
    Step();
  return Player::GameReady && Player::current;
}

// Crouch, release and fall: true once the character is in free fall.
bool Falling() {
  using game::Player;
  if (!Ready()) return false;
  sw::InputFrame press = Held(), release;
  press.pointerPressed = true;
  release.pointerReleased = true;
  release.pointerPos = {540, 960};
  Step(press);
  Step(release);
  for (int i = 0; i < 600 && Player::state != game::State::falling; ++i) Step();
  return Player::current && Player::state == game::State::falling;
}

void Counters(benchmark::State& state) {
  state.counters["objects"] = double(sw::World::Get().objects().size());
  state.counters["tweens"] = double(sw::World::Get().tweens().ActiveCount());
}

// A run on a tower of that many segments with the character in free fall; when it never falls,
// the benchmark is skipped and the program reset.
bool StartFalling(benchmark::State& state, int segments, const char* what) {
  std::string err;
  if (SetUp(segments, what, &err) && Falling()) return true;
  state.SkipWithError(err.empty() ? "the character never fell" : err.c_str());
  sw::ResetProgram();
  return false;
}

// The timed frames of free fall, the character put back at `at` every 30 frames so that the
// dive never ends.
void HoldFalling(benchmark::State& state, sw::Vec3 at) {
  sw::Object& body = game::Player::current->object();
  body.SetPosition(at);
  int frames = 0;
  for (auto _ : state) {
    if (++frames % 30 == 0) body.SetPosition(at);
    Step();
  }
}

// A frame of free fall, kept in the air just under the top so that the dive never ends.
void BM_CostFallingFrame(benchmark::State& state) {
  if (!StartFalling(state, int(state.range(0)), "fall")) return;
  HoldFalling(state, game::Player::current->object().position());
  Counters(state);
  if (game::Player::state != game::State::falling) state.SkipWithError("the dive ended");
  sw::ResetProgram();
}
BENCHMARK(BM_CostFallingFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A frame with the finger held down on the ladder top: the crouch before a jump.
void BM_CostCrouchFrame(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), "crouch", &err) || !Ready()) {
    state.SkipWithError(err.empty() ? "the character never stood ready" : err.c_str());
    sw::ResetProgram();
    return;
  }
  const sw::InputFrame held = Held();
  for (auto _ : state) Step(held);
  Counters(state);
  if (game::Player::state != game::State::crouching) state.SkipWithError("not crouching");
  sw::ResetProgram();
}
BENCHMARK(BM_CostCrouchFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The desktop's draw list for one frame of a dive, at the window's 405x720.
void BM_CostDrawList(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), "draw", &err, 405, 720) || !Falling()) {
    state.SkipWithError(err.empty() ? "the character never fell" : err.c_str());
    sw::ResetProgram();
    return;
  }
  sw::DrawList list;
  for (auto _ : state) {
    sw::BuildDrawList(list);
    benchmark::DoNotOptimize(list.quads.data());
  }
  Counters(state);
  state.counters["quads"] = double(list.quads.size());
  sw::ResetProgram();
}
BENCHMARK(BM_CostDrawList)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Leaving a run for the home screen: the run's objects destroyed, the home screen built.
void BM_CostLeaveRun(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), "leave", &err)) {
    state.SkipWithError(err.c_str());
    sw::ResetProgram();
    return;
  }
  size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    Step();
    objects = sw::World::Get().objects().size();
    state.ResumeTiming();
    sw::World::Get().LoadSceneNow("HOME");
  }
  state.counters["objects"] = double(objects);
  sw::ResetProgram();
}
BENCHMARK(BM_CostLeaveRun)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// One save as a dive's end makes it, into the real store on disk: the time the frame waits.
void BM_CostSave(benchmark::State& state) {
  const std::string dir = DataDir("save");
  std::string report;
  auto store = sw::SettingsStore::Open(dir, &report);
  if (!store) {
    state.SkipWithError(report.c_str());
    return;
  }
  int v = 0;
  for (auto _ : state) store->SetInt("sumMeter", ++v);
  store.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_CostSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// Sleepers (far clouds, birds' wings and legs): the falling frame with sleeping allowed (1) and
// not (0), the always-awake way the tower cost before. Reports how many sleep.
void BM_CostFallingFrameSleepers(benchmark::State& state) {
  std::string err;
  const bool ok = SetUp(int(state.range(0)), "sleepers", &err);  // a fresh program: allowed
  sw::Sleeping::allowed = state.range(1) != 0;
  if (!ok || !Falling()) {
    state.SkipWithError(err.empty() ? "the character never fell" : err.c_str());
    sw::ResetProgram();
    return;
  }
  HoldFalling(state, game::Player::current->object().position());
  Counters(state);
  state.counters["asleep"] = double(sw::World::Get().SleeperCount());
  sw::ResetProgram();
}
BENCHMARK(BM_CostFallingFrameSleepers)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

// The camera sweeping the tower: the character taken down half a unit a frame (a fast dive) from
// the top to the sea and back to the top, so that sleepers wake and fall asleep all the way.
void BM_CostSweepingFrame(benchmark::State& state) {
  if (!StartFalling(state, int(state.range(0)), "sweep")) return;
  sw::Object& body = game::Player::current->object();
  const sw::Vec3 top = body.position();
  float y = top.y;
  for (auto _ : state) {
    y = y > 1 ? y - 0.5f : top.y;
    body.SetPosition({top.x, y, top.z});
    Step();
  }
  Counters(state);
  state.counters["asleep"] = double(sw::World::Get().SleeperCount());
  sw::ResetProgram();
}
BENCHMARK(BM_CostSweepingFrame)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The climbed ladder's segment objects (segments and copies, without their children).
double LadderSegments() {
  double n = 0;
  for (auto& o : sw::World::Get().objects())
    if (!o->destroyed() && o->name == "FakeLadderSegment") ++n;
  return n;
}

// Loading a run that starts on a saved tower of that many segments, up to its first frame. The
// most a run is built with is 10,000 segments (a taller save is brought down to it).
void BM_CostTallTowerLoad(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), "tower-load", &err)) {
    state.SkipWithError(err.c_str());
    sw::ResetProgram();
    return;
  }
  for (auto _ : state) {
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    Step();
    state.PauseTiming();
    state.counters["objects"] = double(sw::World::Get().objects().size());
    state.counters["segments"] = LadderSegments();
    sw::World::Get().LoadSceneNow("HOME");
    Step();
    state.ResumeTiming();
  }
  sw::ResetProgram();
}
BENCHMARK(BM_CostTallTowerLoad)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A frame of free fall on a tall saved tower, as BM_CostFallingFrame, and one deep in the dive,
// with the camera thousands of segments below the top.
void BM_CostTallTowerFrame(benchmark::State& state) {
  if (!StartFalling(state, int(state.range(0)), "tower-frame")) return;
  const sw::Vec3 top = game::Player::current->object().position();
  HoldFalling(state, state.range(1) ? sw::Vec3{top.x, top.y / 2, top.z} : top);
  Counters(state);
  state.counters["segments"] = LadderSegments();
  if (game::Player::state != game::State::falling) state.SkipWithError("the dive ended");
  sw::ResetProgram();
}
BENCHMARK(BM_CostTallTowerFrame)
    ->Args({1, 0})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

// A 60 Hz display whose pictures come up to a few per cent early or late (the desktop's and the
// browser's clock), as the window's loop plays it: the game steps that have come due at each
// picture, the picture built at the last of them.
class JitteryDisplay {
 public:
  void Picture() {
    ++picture_;
    const int n = pacer_.Steps((1.0 + 0.01 * double(picture_ % 7)) / 60.0);
    for (int i = 0; i < n; ++i) sw::World::Get().Frame(seaward::kGameStep, {});
  }

 private:
  seaward::StepPacer pacer_;
  int64_t picture_ = 0;
};

// A picture of the character standing on the top of a tall tower, after a minute and a half of
// a display clock with jitter: what sleeps since the start must not be looked through every
// frame.
void BM_CostTallTowerIdleChangingStep(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), "tower-idle", &err) || !Ready()) {
    state.SkipWithError(err.empty() ? "the character never stood ready" : err.c_str());
    sw::ResetProgram();
    return;
  }
  JitteryDisplay display;
  for (int i = 0; i < 5400; ++i) display.Picture();
  for (auto _ : state) display.Picture();
  Counters(state);
  state.counters["logged"] = double(sw::World::Get().steps().runs());
  if (game::Player::state != game::State::idle) state.SkipWithError("not standing ready");
  sw::ResetProgram();
}
BENCHMARK(BM_CostTallTowerIdleChangingStep)->Arg(1)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The tallest tower a run starts on (save::kMaxProgress): its load, and its frames at the top and
// halfway down, as above.
BENCHMARK(BM_CostTallTowerLoad)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CostTallTowerFrame)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMicrosecond);

// A frame of the home menu, with no finger (0) and with a finger held on the screen's middle (1):
// the pointer's hit test runs on every frame of a hold, over the menu's whole interface.
void BM_CostMenuHeldFrame(benchmark::State& state) {
  seaward::Options o;
  o.headless = true;
  o.scene = "HOME";
  o.dataDir = DataDir("menu");
  std::string err;
  if (!seaward::SetUpEngine(o, SEAWARD_SOURCE_DIR "/build/seaward", &err) ||
      !sw::SceneLibrary::Validate("HOME", &err)) {
    state.SkipWithError(err.c_str());
    sw::ResetProgram();
    return;
  }
  sw::World::Get().LoadSceneNow("HOME");
  for (int i = 0; i < 120; ++i) Step();  // the menu's entrance played
  const sw::InputFrame in = state.range(0) ? Held() : sw::InputFrame{};
  for (auto _ : state) Step(in);
  Counters(state);
  sw::ResetProgram();
}
BENCHMARK(BM_CostMenuHeldFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An hour of pictures (60 a second) of the character standing ready on the top of a tall tower
// under a display clock with jitter. Each iteration is one picture, timed on its own:
// "worst_us" is the dearest and "p999_us" the dearest but one in a thousand (what the machine's
// load adds, mostly), "over_1ms" the pictures dearer than a millisecond, "rss_growth_MB" what the
// process grew by over the hour, "logged_most" the longest the step log was. One segment: the
// same pictures with nothing far away.
double ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

void BM_CostTallTowerIdleHour(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), "tower-hour", &err) || !Ready()) {
    state.SkipWithError(err.empty() ? "the character never stood ready" : err.c_str());
    sw::ResetProgram();
    return;
  }
  auto logged = [] {
    size_t n = sw::World::Get().steps().runs();
    return double(n);
  };
  int64_t frame = 0;
  double most = 0;
  std::vector<double> took;
  took.reserve(size_t(state.max_iterations));
  const double before = ResidentMB();
  JitteryDisplay display;
  for (auto _ : state) {
    ++frame;
    const auto t0 = std::chrono::steady_clock::now();
    display.Picture();
    took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.SetIterationTime(took.back());
    if (frame % 600 == 0) most = std::max(most, logged());
  }
  state.counters["over_1ms"] =
      double(std::count_if(took.begin(), took.end(), [](double t) { return t > 1e-3; }));
  std::sort(took.begin(), took.end());
  if (!took.empty()) {
    state.counters["p999_us"] = took[took.size() * 999 / 1000] * 1e6;
    state.counters["worst_us"] = took.back() * 1e6;
  }
  state.counters["rss_growth_MB"] = ResidentMB() - before;
  state.counters["logged_most"] = most;
  state.counters["logged_end"] = logged();
  Counters(state);
  if (game::Player::state != game::State::idle) state.SkipWithError("not standing ready");
  sw::ResetProgram();
}
BENCHMARK(BM_CostTallTowerIdleHour)
    ->Arg(1)
    ->Arg(10000)
    ->Arg(20000)
    ->Iterations(216000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
