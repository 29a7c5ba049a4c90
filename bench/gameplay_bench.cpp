// The gameplay scene's own costs: building a run (the scene, the ladder already climbed, the
// first column of birds) at the bottom and 100 segments up, and one frame of a dive in free
// fall, where everything that moves moves.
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
#include "run/player.h"

namespace {

bool SetUp(int segments, bool invincible, std::string* err) {
  seaward::Options o;
  o.headless = true;
  o.dataDir = (std::filesystem::temp_directory_path() /
               ("seaward-gameplay-bench-" + std::to_string(getpid())))
                  .string();
  o.sets.push_back("Manager.ForceStartingJumpTo=" + std::to_string(segments));
  if (invincible) o.sets.push_back("Manager.invincibleMode=true");
  return seaward::SetUpEngine(o, SEAWARD_SOURCE_DIR "/build/seaward", err);
}

void Frame(const sw::InputFrame& in = {}) { sw::World::Get().Frame(1.0 / 60.0, in); }

// Load and first frame: the character's first Init places the ladder top's birds then.
void BM_LoadGameplay(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), false, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  for (auto _ : state) {
    sw::World::Get().LoadSceneNow("GAMEPLAY");
    Frame();
    benchmark::DoNotOptimize(sw::World::Get().objects().size());
  }
  state.counters["objects"] = double(sw::World::Get().objects().size());
  sw::ResetProgram();
}
BENCHMARK(BM_LoadGameplay)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

// A frame of free fall at terminal speed. The character passes through the birds (invincible)
// and is lifted back to the ladder top before it reaches the water, so the dive never ends.
void BM_FallingFrame(benchmark::State& state) {
  std::string err;
  if (!SetUp(int(state.range(0)), true, &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  using game::Player;
  for (int i = 0; i < 600 && !(Player::GameReady && Player::state == game::State::idle); ++i)
    Frame();
  sw::InputFrame release;
  release.pointerReleased = true;
  release.pointerPos = {540, 960};
  Frame(release);
  for (int i = 0; i < 600 && Player::state != game::State::falling; ++i) Frame();
  if (!Player::current || Player::state != game::State::falling) {
    state.SkipWithError("the character never fell");
    return;
  }
  sw::Object& body = Player::current->object();
  double falling = 0;
  for (auto _ : state) {
    falling += Player::GameReady && Player::state == game::State::falling;
    if (body.position().y < 0) {
      state.PauseTiming();
      body.SetPosition({body.position().x, Player::startingHeight, 0});
      state.ResumeTiming();
    }
    Frame();
  }
  state.counters["objects"] = double(sw::World::Get().objects().size());
  state.counters["falling"] = falling / double(state.iterations());  // should read 1
  sw::ResetProgram();
}
BENCHMARK(BM_FallingFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
