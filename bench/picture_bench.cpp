// What a frame's picture costs on SDL's software renderer at the reference 1080x1920, on the home
// screen and in a dive, with the counts that carry over to a phone's GPU: pixels written per
// screen pixel (overdraw, the clear included), the share of them blended, quads and texture
// changes. SEAWARD_PICTURE_DUMP=1 lists the quads of each frame, SEAWARD_PICTURE_COSTS=1 what each
// costs drawn alone.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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

constexpr int kWidth = 1080, kHeight = 1920;

bool Start(const char* scene, std::string* err) {
  seaward::Options o;
  o.headless = true;
  o.scene = scene;
  o.screenWidth = kWidth;
  o.screenHeight = kHeight;
  o.dataDir = (std::filesystem::temp_directory_path() /
               ("seaward-picture-bench-" + std::to_string(getpid())))
                  .string();
  if (!seaward::SetUpEngine(o, SEAWARD_SOURCE_DIR "/build/seaward", err)) return false;
  if (!sw::SceneLibrary::Validate(scene, err)) return false;
  sw::World::Get().LoadSceneNow(scene);
  return true;
}

// 0: the home screen at rest; 1: a dive, the character in the air beside the ladder. The second
// argument 0 draws everything as it comes, without HideCovered, for the figure before it.
void BM_Picture(benchmark::State& state) {
  const bool dive = state.range(0) == 1;
  std::string err;
  if (!Start(dive ? "GAMEPLAY" : "HOME", &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  sw::PictureOptions::hideCovered = state.range(1) != 0;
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
    for (int i = 0; i < 150; ++i) sw::World::Get().Frame(1.0 / 60.0, idle);
    if (dive) {
      // Crouch, jump, and a few frames into the air.
      sw::InputFrame press;
      press.pointerPressed = press.pointerHeld = true;
      press.pointerPos = {540, 960};
      sw::World::Get().Frame(1.0 / 60.0, press);
      sw::InputFrame hold = press;
      hold.pointerPressed = false;
      for (int i = 0; i < 40; ++i) sw::World::Get().Frame(1.0 / 60.0, hold);
      sw::InputFrame release;
      release.pointerReleased = true;
      release.pointerPos = {540, 960};
      sw::World::Get().Frame(1.0 / 60.0, release);
      for (int i = 0; i < 20; ++i) sw::World::Get().Frame(1.0 / 60.0, idle);
    }
    // As in play, every picture has been drawn (and so decoded) before: what of it is opaque
    // is known.
    sw::BuildDrawList(list);
    drawer.Draw(list, SDL_Rect{0, 0, kWidth, kHeight});
    sw::BuildDrawList(list);
    if (std::getenv("SEAWARD_PICTURE_DUMP")) {
      for (const sw::DrawQuad& q : list.quads) {
        std::printf("%-28s %7.1f,%7.1f %7.1fx%-7.1f a=%.2f %s%s\n",
                    q.texture ? q.texture->name.c_str() : "(solid)", q.v[0].x, q.v[0].y,
                    q.v[2].x - q.v[0].x, q.v[2].y - q.v[0].y, q.color.a,
                    q.axisAligned ? "" : "rotated ", q.opaque ? "opaque" : "");
        if (q.texture)
          std::printf("   known=%d rows=%d-%d h=%d a=%.6f v=%f,%f,%f,%f\n", q.texture->opaqueKnown,
                      q.texture->opaqueFirst, q.texture->opaqueLast, q.texture->height, q.color.a,
                      q.v[0].v, q.v[1].v, q.v[2].v, q.v[3].v);
      }
      for (const auto& [first, last] : list.clearRows) std::printf("clear %d-%d\n", first, last);
    }
    const sw::DrawStats stats = sw::MeasureDrawList(list);
    // The drawing thread's own time: on a busy machine the wall clock counts the others' work.
    auto cpu = [] {
      timespec t{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    if (std::getenv("SEAWARD_PICTURE_COSTS")) {
      // What each quad costs on its own (and the clear alone), drawn a hundred times.
      for (size_t i = 0; i <= list.quads.size(); ++i) {
        sw::DrawList one = list;
        one.quads.clear();
        if (i < list.quads.size()) {
          one.quads.push_back(list.quads[i]);
          one.clearRows.clear();
          one.clearAll = false;
        }
        drawer.Draw(one, SDL_Rect{0, 0, kWidth, kHeight});
        const double t0 = cpu();
        for (int k = 0; k < 100; ++k) drawer.Draw(one, SDL_Rect{0, 0, kWidth, kHeight});
        const double ms = (cpu() - t0) * 10;
        if (i == list.quads.size()) {
          std::printf("%6.3f ms  the clear\n", ms);
          continue;
        }
        const sw::DrawQuad& q = list.quads[i];
        std::printf("%6.3f ms  %-16s %7.1f,%7.1f %7.1fx%-7.1f %s%s\n", ms,
                    q.texture ? q.texture->name.c_str() : "(solid)", q.v[0].x, q.v[0].y,
                    q.v[2].x - q.v[0].x, q.v[2].y - q.v[0].y, q.opaque ? "opaque " : "",
                    q.color.a < 1 ? "faded" : "");
      }
    }
    double drawing = 0;
    for (auto _ : state) {
      const double t0 = cpu();
      drawer.Draw(list, SDL_Rect{0, 0, kWidth, kHeight});
      drawing += cpu() - t0;
      benchmark::DoNotOptimize(surface->pixels);
    }
    if (const char* out = std::getenv("SEAWARD_PICTURE_PNG")) {
      std::string e;
      sw::RenderToPng(list, std::string(out) + (dive ? "-dive.png" : "-home.png"), &e);
    }
    state.counters["draw_cpu_ms"] =
        1000.0 * drawing / double(std::max<int64_t>(1, state.iterations()));
    state.counters["overdraw"] = stats.overdraw;
    state.counters["blended"] = stats.blendedShare;
    state.counters["quads"] = double(stats.quads);
    state.counters["switches"] = double(stats.textureSwitches);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  sw::ResetProgram();
  sw::PictureOptions::hideCovered = true;
}
BENCHMARK(BM_Picture)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What the renderer's copy of the sky at the size it is drawn costs, once: 900x1600 to the
// window's 405x720 and to 1080x1920.
void BM_ResampleSky(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  std::vector<uint8_t> sky(900 * 1600 * 4);
  for (size_t i = 0; i < sky.size(); ++i) sky[i] = uint8_t(i * 7 + (i >> 12));
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  for (auto _ : state) {
    sw::ResamplePixels(sky.data(), 900, 1600, out.data(), w, h);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ResampleSky)->Args({405, 720})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

}  // namespace
