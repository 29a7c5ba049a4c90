// The browser's seaward: the same game in a phone's browser. The page (tools/web/index.html)
// gives a full-screen canvas; the browser calls Tick once per animation frame, and each tick plays
// one frame of the game with the time that really passed, as the desktop window does.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/game.h"
#include "options.h"
#include "platform/audio/audio_clip.h"
#include "platform/backends/sdl_audio.h"
#include "platform/backends/sdl_window.h"
#include "platform/base/log.h"
#include "platform/builtin/components.h"
#include "platform/device/device.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/application.h"
#include "platform/objects/world.h"
#include "platform/render/draw_list.h"
#include "platform/render/render.h"
#include "platform/save/settings_store_web.h"
#include "platform/time/time.h"
#include "setup.h"

#if __has_include("platform/device/dev_host.h")
#include "platform/device/dev_host.h"
#define SEAWARD_HAVE_DEV_HOST 1
#endif

namespace {

// The longest step the game logic takes in one frame. The browser stops animation frames in a
// hidden tab; coming back must not play that whole time at once and tunnel the character
// through a bird or the water.
constexpr double kMaxStep = 1.0 / 15.0;

// The page's loading line, and the first frame's sign for the page (and its tests) that the
// game is up. Module.seawardFrames counts the frames shown, Module.seawardScene names the scene
// on screen.
// clang-format off
EM_JS(void, seaward_page_status, (const char* text), {
  var line = document.getElementById('status');
  if (line) line.textContent = UTF8ToString(text);
});
EM_JS(void, seaward_page_frame_shown, (double frame), {
  if (frame === 1) {
    var loading = document.getElementById('loading');
    if (loading) loading.style.display = 'none';
  }
  Module['seawardFrames'] = frame;
});
// A page cannot close itself: after the game's own exit it says so, and a touch starts afresh.
EM_JS(void, seaward_page_closed, (), {
  var loading = document.getElementById('loading');
  var line = document.getElementById('status');
  if (!loading || !line) return;
  line.textContent = 'Thanks for playing. Tap to play again.';
  loading.style.display = 'flex';
  loading.style.pointerEvents = 'auto';
  loading.addEventListener('click', function() { location.reload(); });
});
// The page's ?lang=en does what --lang en does on the command line.
EM_JS(int, seaward_page_wants_english, (), {
  return new URLSearchParams(location.search).get('lang') === 'en' ? 1 : 0;
});
EM_JS(void, seaward_page_scene, (const char* name), {
  Module['seawardScene'] = UTF8ToString(name);
});
// clang-format on

#ifndef SEAWARD_HAVE_DEV_HOST
// Without the development host every message the game sends is only written to the log.
class LoggingHost final : public sw::HostObject {
 public:
  void Call(const std::string& method, const std::string& text) override {
    sw::Debug::Log("host " + method + ": " + text);
  }
};
#endif

void InstallHost() {
  sw::Host::SetFactory(
      [](const std::string& cls, std::string* e) -> std::shared_ptr<sw::HostObject> {
        if (cls != seaward::kHostClass) {
          if (e) *e = "no host class " + cls;
          return nullptr;
        }
#ifdef SEAWARD_HAVE_DEV_HOST
        // As on the desktop: rewards come after a short simulated video.
        return std::make_shared<sw::DevHost>();
#else
        return std::make_shared<LoggingHost>();
#endif
      });
}

// Shows a line where the loading text was and stops the frames: the game cannot go on.
void Fail(const std::string& why) {
  sw::Debug::LogError(why);
  seaward_page_status(("Seaward could not start: " + why).c_str());
  emscripten_cancel_main_loop();
}

struct App {
  bool started = false;
  std::unique_ptr<sw::SdlWindow> window;
  std::unique_ptr<sw::AudioOut> audio;
  sw::InputFrame input;
  sw::DrawList list;
  double lastMs = 0;
  double frame = 0;
  bool paused = false;  // the page was hidden or lost focus; the game shows its pause panel
  bool hidden = false;  // set by the event watch the moment the page is hidden
  std::string scene;    // what the page was last told is on screen
};

// Switching apps on a phone hides the page, often without a blur: treat it as losing focus.
int WatchVisibility(void* data, SDL_Event* e) {
  auto* app = static_cast<App*>(data);
  if (e->type == SDL_WINDOWEVENT) {
    if (e->window.event == SDL_WINDOWEVENT_HIDDEN) app->hidden = true;
    if (e->window.event == SDL_WINDOWEVENT_SHOWN) app->hidden = false;
  }
  return 1;
}

bool Start(App& app) {
  seaward::Options o;
  o.dataDir = sw::kBrowserSavesDir;
  if (seaward_page_wants_english()) o.lang = "en";
  std::string err;
  // The preloaded files sit at /assets and /scenes, beside this notional executable.
  if (!seaward::SetUpEngine(o, "/seaward", &err)) return Fail(err), false;

  std::string report;
  app.window = sw::SdlWindow::Open("Seaward", 405, 720, &report);
  if (!app.window) return Fail(report), false;
  if (!report.empty()) sw::Debug::Log(report);

  report.clear();
  // Browsers keep sound off until the first touch; SDL resumes it then.
  app.audio = sw::SdlAudio::Open(&report);
  if (!report.empty()) sw::Debug::Log(report);
  sw::AudioSource::SetOutput(app.audio.get());
  app.audio->SetListenerVolume(sw::AudioListener::volume());
  SDL_AddEventWatch(WatchVisibility, &app);

  InstallHost();
  sw::World::Get().drawStep = [&app] { sw::BuildDrawList(app.list); };
  sw::Device::SetScreenSize(app.window->PictureWidth(), app.window->PictureHeight());
  sw::World::Get().LoadSceneNow(o.scene.empty() ? seaward::kFirstScene : o.scene);
  if (sw::BrowserSavesState() == sw::BrowserSaves::kUnavailable)
    sw::Debug::LogWarning("the browser keeps no saves here: they last until the page closes");
  return true;
}

void Tick(void* data) {
  App& app = *static_cast<App*>(data);
  if (!app.started) {
    if (sw::BrowserSavesState() == sw::BrowserSaves::kPending) return;
    if (!Start(app)) return;
    app.started = true;
    app.lastMs = emscripten_get_now();
  }

  app.window->PollInput(app.input);
  const double now = emscripten_get_now();
  const double measured = (now - app.lastMs) / 1000.0;
  app.lastMs = now;
  ++app.frame;
  const int fps = sw::Time::targetFrameRate() > 0 ? sw::Time::targetFrameRate() : 60;
  const double dt = app.frame == 1 || measured <= 0 ? 1.0 / fps : std::min(measured, kMaxStep);

  const Uint32 flags = SDL_GetWindowFlags(app.window->window());
  const bool away = app.input.focusLost || app.hidden;
  if (away && !app.paused) {
    game::OnFocusLost();
    app.audio->SetPaused(true);
    app.paused = true;
  } else if (app.paused && !app.hidden && (flags & SDL_WINDOW_INPUT_FOCUS)) {
    game::OnFocusGained();
    app.audio->SetPaused(false);
    app.paused = false;
  }

  sw::Device::SetScreenSize(app.window->PictureWidth(), app.window->PictureHeight());
  sw::World::Get().Frame(dt, app.input);
  app.window->Present(app.list);
  if (sw::World::Get().activeScene() != app.scene) {
    app.scene = sw::World::Get().activeScene();
    seaward_page_scene(app.scene.c_str());
  }
  seaward_page_frame_shown(app.frame);

  if (sw::Application::quitRequested()) {
    emscripten_cancel_main_loop();
    app.audio->SetPaused(true);
    seaward_page_closed();
  }
}

}  // namespace

int main() {
  static App app;
  sw::MountBrowserSaves();
  seaward_page_status("Loading the saves");
  // 0: one frame per browser animation frame, at the screen's own rate.
  emscripten_set_main_loop_arg(Tick, &app, 0, false);
  return 0;
}
