// One frame of the gameplay scene as the desktop plays it without a GPU: the game's update, the
// draw list, and SDL's software renderer drawing it at the window's 405x720. The argument is
// the number of ladder segments the run starts with (Manager.ForceStartingJumpTo): a long
// ladder is many more objects in the world, most of them off screen.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/options.h"
#include "app/setup.h"
#include "platform/backends/sdl_render.h"
#include "platform/base/statics.h"
#include "platform/builtin/render.h"
#include "platform/device/input_state.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/render/draw_list.h"
#include "platform/scene/scene_loader.h"

namespace {

constexpr int kWidth = 405, kHeight = 720;

bool StartGameplay(int segments, std::string* err) {
  seaward::Options o;
  o.headless = true;
  o.scene = "GAMEPLAY";
  o.screenWidth = kWidth;
  o.screenHeight = kHeight;
  o.dataDir = (std::filesystem::temp_directory_path() /
               ("seaward-render-bench-" + std::to_string(getpid())))
                  .string();
  o.sets.push_back("Manager.ForceStartingJumpTo=" + std::to_string(segments));
  if (!seaward::SetUpEngine(o, SEAWARD_SOURCE_DIR "/build/seaward", err)) return false;
  if (!sw::SceneLibrary::Validate("GAMEPLAY", err)) return false;
  sw::World::Get().LoadSceneNow("GAMEPLAY");
  return true;
}

void BM_GameplayFrame(benchmark::State& state) {
  std::string err;
  if (!StartGameplay(int(state.range(0)), &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    if (surface) SDL_FreeSurface(surface);
    return;
  }
  {
    sw::SdlRenderer drawer(renderer);
    sw::DrawList list;
    sw::InputFrame idle;
    // The run's start routine builds the ladder and places the first birds over a few frames;
    // the character then stands on the top, where every dive begins.
    for (int i = 0; i < 120; ++i) sw::World::Get().Frame(1.0 / 60.0, idle);
    double drawing = 0;  // seconds spent in the software renderer
    for (auto _ : state) {
      sw::World::Get().Frame(1.0 / 60.0, idle);
      sw::BuildDrawList(list);
      const auto t0 = std::chrono::steady_clock::now();
      drawer.Draw(list, SDL_Rect{0, 0, kWidth, kHeight});
      drawing += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      benchmark::DoNotOptimize(surface->pixels);
    }
    state.counters["draw_ms"] = 1000.0 * drawing / double(std::max<int64_t>(1, state.iterations()));
    state.counters["objects"] = double(sw::World::Get().objects().size());
    state.counters["quads"] = double(list.quads.size());
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  sw::ResetProgram();
}
BENCHMARK(BM_GameplayFrame)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
