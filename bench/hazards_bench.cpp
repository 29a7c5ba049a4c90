// What the hazards cost: one frame of a falling dive with every bird of the tower flying its
// legs, and building a run whose column of birds is placed in one go. The argument is the number
// of ladder segments the run starts with (Manager.ForceStartingJumpTo).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/options.h"
#include "app/setup.h"
#include "platform/base/statics.h"
#include "platform/device/input_state.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/scene/scene_loader.h"
#include "run/enemy.h"
#include "run/player.h"

namespace {

bool SetUp(int segments, std::string* err) {
  seaward::Options o;
  o.headless = true;
  o.scene = "GAMEPLAY";
  o.dataDir = (std::filesystem::temp_directory_path() /
               ("seaward-hazards-bench-" + std::to_string(getpid())))
                  .string();
  o.sets.push_back("Manager.ForceStartingJumpTo=" + std::to_string(segments));
  // Birds and divers pass through the character, so that one dive lasts as long as is measured.
  o.sets.push_back("Manager.invincibleMode=true");
  if (!seaward::SetUpEngine(o, SEAWARD_SOURCE_DIR "/build/seaward", err)) return false;
  return sw::SceneLibrary::Validate("GAMEPLAY", err);
}

void Step(const sw::InputFrame& in = {}) { sw::World::Get().Frame(1.0 / 60.0, in); }

void BM_HazardFall(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  sw::World& w = sw::World::Get();
  w.LoadSceneNow("GAMEPLAY");
  // The character drops onto the top, stands ready, jumps and starts to fall.
  for (int i = 0; i < 60 && !game::Player::GameReady; ++i) Step();
  sw::InputFrame press, release;
  press.pointerPressed = press.pointerHeld = true;
  press.pointerPos = {540, 960};
  release.pointerReleased = true;
  release.pointerPos = {540, 960};
  Step(press);
  Step(release);
  for (int i = 0; i < 240 && game::Player::state != game::State::falling; ++i) Step();
  game::Player* p = game::Player::current.get();
  if (!p || game::Player::state != game::State::falling) {
    state.SkipWithError("the character never fell");
    return;
  }
  const sw::Vec3 top = p->object().position();
  int frames = 0;
  for (auto _ : state) {
    // Kept in the air just under the top: always a falling frame, never the splash.
    if (++frames % 30 == 0) p->object().SetPosition(top);
    Step();
  }
  state.counters["birds"] = double(w.FindObjectsOfType<game::Enemy>().size());
  state.counters["objects"] = double(w.objects().size());
  if (game::Player::state != game::State::falling) state.SkipWithError("the dive ended");
  sw::ResetProgram();
}
BENCHMARK(BM_HazardFall)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

// The scene built and its first frame run, in which the character's start places the column.
void BM_HazardRunCreation(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  sw::World& w = sw::World::Get();
  size_t birds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    w.Reset();
    state.ResumeTiming();
    w.LoadSceneNow("GAMEPLAY");
    Step();
    state.PauseTiming();
    birds = w.FindObjectsOfType<game::Enemy>().size();
    state.ResumeTiming();
  }
  state.counters["birds"] = double(birds);
  sw::ResetProgram();
}
BENCHMARK(BM_HazardRunCreation)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
