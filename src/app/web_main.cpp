// The browser's seaward: the same game in a phone's browser. The page (tools/web/index.html)
// gives a full-screen canvas; the browser calls Tick once per animation frame, and each tick plays
// the game steps that have come due since the last one, as the desktop window does
// (step_pacer.h).
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dive_replay.h"
#include "game/game.h"
#include "game/run/game_time.h"
#include "options.h"
#include "platform/audio/audio_clip.h"
#include "platform/backends/http_web.h"
#include "platform/backends/sdl_window.h"
#include "platform/backends/web_audio.h"
#include "platform/backends/web_install.h"
#include "platform/backends/web_share.h"
#include "platform/backends/web_text_entry.h"
#include "platform/base/log.h"
#include "platform/builtin/components.h"
#include "platform/builtin/render.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/application.h"
#include "platform/objects/world.h"
#include "platform/render/draw_list.h"
#include "platform/save/settings_store_web.h"
#include "platform/time/time.h"
#include "quick_taps.h"
#include "replay.h"
#include "run/board.h"
#include "setup.h"
#include "step_pacer.h"

#if __has_include("host/dev_host.h")
#include "host/dev_host.h"
#define SEAWARD_HAVE_DEV_HOST 1
#endif

namespace {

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
    Module['seawardFirstFrameAt'] = performance.now();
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
// ?set=Comp.field=JSON (any number of them) does what --set does on the command line: an editor
// value tried in the browser. The values come back one per line.
EM_JS(int, seaward_page_sets_size, (), {
  return lengthBytesUTF8(new URLSearchParams(location.search).getAll('set').join('\n')) + 1;
});
EM_JS(void, seaward_page_sets, (char* out, int size), {
  stringToUTF8(new URLSearchParams(location.search).getAll('set').join('\n'), out, size);
});
// ?clock=YYYY-MM-DD HH:MM:SS does what --clock does for a headless run: the game's UTC clock at
// its start, running on with the game's own time (a recording made so dives that day's tower,
// and meets midnight at the same step when it is played again).
EM_JS(void, seaward_page_clock_param, (char* out, int size), {
  stringToUTF8(new URLSearchParams(location.search).get('clock') || "", out, size);
});
// The game steps played so far, for the page's tests (a recording's length).
EM_JS(void, seaward_page_steps, (double steps), { Module['seawardSteps'] = steps; });
// ?board=URL: the daily board to send daily dives to (an empty one: none); without it, the
// build's own (make web BOARD=URL). -1 when the page names none.
EM_JS(int, seaward_page_board_size, (), {
  var board = new URLSearchParams(location.search).get('board');
  return board === null ? -1 : lengthBytesUTF8(board) + 1;
});
EM_JS(void, seaward_page_board, (char* out, int size), {
  stringToUTF8(new URLSearchParams(location.search).get('board') || "", out, size);
});
// ?record: the run is written as a replay; at game over the page offers it as a download (and
// keeps its text in Module.seawardReplay for the page's tests).
EM_JS(int, seaward_page_wants_record, (), {
  return new URLSearchParams(location.search).has('record') ? 1 : 0;
});
EM_JS(void, seaward_page_replay_ready, (const char* file), {
  var text = FS.readFile(UTF8ToString(file), {encoding: 'utf8'});
  Module['seawardReplay'] = text;
  var link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], {type: 'application/x-ndjson'}));
  link.download = 'seaward.replay';
  link.tabIndex = -1;  // Tab stays the game's
  link.textContent = 'Download the replay';
  link.style.cssText = 'position:fixed;left:8px;bottom:8px;z-index:10;color:#fff;font:14px sans-serif';
  document.body.appendChild(link);
});
// The replay of the daily dive that just ended (from its first step to its game over), as the
// board is sent it: kept in Module.seawardDiveReplay for the page's tests.
EM_JS(void, seaward_page_dive_replay, (const char* text), {
  Module['seawardDiveReplay'] = UTF8ToString(text);
});
// When each scene first came on screen, in ms since the page was opened; the page's own scripts
// hear of each change as a "seawardscene" event.
EM_JS(void, seaward_page_scene, (const char* name), {
  var scene = UTF8ToString(name);
  Module['seawardScene'] = scene;
  var at = Module['seawardSceneAt'] || (Module['seawardSceneAt'] = {});
  if (!(scene in at)) at[scene] = performance.now();
  window.dispatchEvent(new CustomEvent('seawardscene', {detail: scene}));
});
// The main thread's time for one frame (game, drawing, handing it to WebGL), a moving average.
EM_JS(void, seaward_page_work, (double ms), {
  var prev = Module['seawardFrameMs'];
  Module['seawardFrameMs'] = prev === undefined ? ms : prev * 0.95 + ms * 0.05;
});
// What the game's clock does, for the page's tests: paused by the page, game time, its scale.
// What keeps it out of sight, as the game holds it: 'focus', 'page', 'cover'.
EM_JS(void, seaward_page_clock, (int paused, double time, double scale, int away), {
  Module['seawardPaused'] = !!paused;
  Module['seawardAway'] = ['focus', 'page', 'cover'].filter(function(n, i) { return away & (1 << i); });
  Module['seawardTime'] = time;
  Module['seawardTimeScale'] = scale;
  if (Module['seawardOnClock']) Module['seawardOnClock']();
});
// The safe area's insets the page measured, in CSS pixels: left, top, right, bottom.
EM_JS(double, seaward_page_inset, (int side), {
  var insets = Module['seawardInsets'];
  return insets && insets[side] > 0 ? insets[side] : 0;
});
// A buzz through the Vibration API where the browser has one (not every phone's browser does);
// the page keeps the last request for its tests.
EM_JS(void, seaward_page_vibrate, (int ms), {
  Module['seawardVibrated'] = ms;
  if (typeof navigator.vibrate == 'function') {
    try {
      navigator.vibrate(ms);
    } catch (e) {
    }
  }
});
EM_JS(void, seaward_page_place, (int found, double x, double y, double w, double h), {
  Module['seawardWhere'] = found ? {x: x, y: y, w: w, h: h} : null;
});
EM_JS(void, seaward_page_host_heard, (const char* text), {
  var heard = Module['seawardHost'] || (Module['seawardHost'] = []);
  if (heard.length >= 200) heard.shift();
  heard.push({text: UTF8ToString(text), at: performance.now()});
});
// Whether the player tapped the page before the game could see it (the page counts those while it
// loads); asking clears it.
EM_JS(int, seaward_page_early_tap, (), {
  var tapped = Module['seawardEarlyTap'] ? 1 : 0;
  Module['seawardEarlyTap'] = false;
  return tapped;
});
// Whether the page covers the game because the phone is held sideways (tools/web/index.html).
EM_JS(int, seaward_page_sideways, (), { return Module['seawardSideways'] ? 1 : 0; });
// Whether the player has touched the page yet: only then may sound start.
EM_JS(int, seaward_page_touched, (), {
  return navigator.userActivation ? (navigator.userActivation.hasBeenActive ? 1 : 0) : 0;
});

// The page's own events, each handled at once: a hidden page gets no animation frames, so what
// must happen when it goes must happen in the handler.
//  - Sound: browsers let it start only from an event they count as a touch (touchend, pointerup,
//    click, keydown; not touchstart). The first one opens the sound, later ones resume it.
//  - Away: hidden (another app, a locked phone), pagehide and freeze pause the game and silence
//    it there and then; the saves are copied out.
EM_JS(void, seaward_page_listen, (), {
  var context = function() { return Module['seawardAudio']; };
  var touched = function() {
    if (document.visibilityState !== 'visible') return;
    Module['_seaward_page_touched_now']();
    var ctx = context();
    // iOS leaves a context 'interrupted' after a call or an alarm: resumed as a suspended one.
    if (ctx && (ctx.state === 'suspended' || ctx.state === 'interrupted')) ctx.resume();
  };
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function(type) {
    window.addEventListener(type, touched, true);
  });
  var away = function() {
    Module['_seaward_page_away']();
    var ctx = context();
    if (ctx && ctx.state === 'running') ctx.suspend();
  };
  var back = function() {
    if (document.visibilityState !== 'visible') return;
    Module['_seaward_page_back']();
    var ctx = context();
    if (ctx && (ctx.state === 'suspended' || ctx.state === 'interrupted') &&
        navigator.userActivation &&
        navigator.userActivation.hasBeenActive) {
      ctx.resume();
    }
  };
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden') away(); else back();
  });
  window.addEventListener('pagehide', away);
  window.addEventListener('pageshow', back);
  document.addEventListener('freeze', away);
  document.addEventListener('resume', back);
  // Android's back button (and a browser's) goes back in the page's history: one entry of our
  // own is kept on top, and going back from it is the game's back key, so the exit dialog asks
  // instead of the page leaving.
  if (history.pushState) {
    history.pushState({seaward: true}, "");
    window.addEventListener('popstate', function() {
      Module['_seaward_page_back_key']();
      history.pushState({seaward: true}, "");
    });
  }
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

// The page's side of the host: it hears every message the game sends (Module.seawardHost lists
// them with the time, for the page's scripts) and answers those a browser can (the phone's own
// features), then hands each on to the development host as the desktop does.
class PageHost final : public sw::HostObject {
 public:
  explicit PageHost(std::shared_ptr<sw::HostObject> next) : next_(std::move(next)) {}
  void Call(const std::string& method, const std::string& text) override {
    seaward_page_host_heard(text.c_str());
    if (next_) next_->Call(method, text);
  }

 private:
  std::shared_ptr<sw::HostObject> next_;
};

void InstallHost() {
  sw::Host::SetFactory(
      [](const std::string& cls, std::string* e) -> std::shared_ptr<sw::HostObject> {
        if (cls != seaward::kHostClass) {
          if (e) *e = "no host class " + cls;
          return nullptr;
        }
#ifdef SEAWARD_HAVE_DEV_HOST
        // As on the desktop: rewards come after a short simulated video.
        return std::make_shared<PageHost>(std::make_shared<game::DevHost>());
#else
        return std::make_shared<PageHost>(std::make_shared<LoggingHost>());
#endif
      });
}

// Shows a line where the loading text was and stops the frames: the game cannot go on.
void Fail(const std::string& why) {
  sw::Debug::LogError(why);
  seaward_page_status(("Seaward could not start: " + why).c_str());
  emscripten_cancel_main_loop();
}

// The game's sound output on the page. Until the player first touches the page the browser
// would refuse to start sound (and say so in the console), so the device opens only then; what
// loops in the meantime (the music) is remembered and starts with it.
class PageAudio final : public sw::AudioOut {
 public:
  bool open() const { return out_ != nullptr; }
  void Open() {
    if (out_) return;
    std::string report;
    out_ = sw::WebAudio::Open(&report);
    web_ = dynamic_cast<sw::WebAudio*>(out_.get());
    if (!report.empty()) sw::Debug::Log(report);
    out_->SetListenerVolume(volume_);
    out_->SetPaused(paused_);
    for (const Loop& l : loops_) out_->Play(l.sourceId, l.clip, true, l.volume);
    loops_.clear();
  }
  void Play(uint64_t sourceId, std::shared_ptr<const sw::AudioClip> clip, bool loop,
            float volume) override {
    if (out_) return out_->Play(sourceId, std::move(clip), loop, volume);
    Forget(sourceId);
    if (loop && clip) loops_.push_back({sourceId, std::move(clip), volume});
  }
  void Stop(uint64_t sourceId) override {
    if (out_) return out_->Stop(sourceId);
    Forget(sourceId);
  }
  void SetListenerVolume(float volume) override {
    volume_ = volume;
    if (out_) out_->SetListenerVolume(volume);
  }
  void SetPaused(bool paused) override {
    paused_ = paused;
    if (out_) out_->SetPaused(paused);
  }
  // Back from being away: the sound stays paused while the game does (its pause panel is up,
  // game time stopped) and plays again when the run goes on or the player leaves it.
  void ResumeWithGame() { holding_ = true; }
  // Once a frame, after the game's.
  void Pump() {
    if (holding_ && (sw::Time::timeScale() > 0 || sw::World::Get().activeScene() != kRunScene)) {
      holding_ = false;
      SetPaused(false);
    }
    if (web_) web_->Pump();
  }

 private:
  struct Loop {
    uint64_t sourceId;
    std::shared_ptr<const sw::AudioClip> clip;
    float volume;
  };
  void Forget(uint64_t sourceId) {
    loops_.erase(std::remove_if(loops_.begin(), loops_.end(),
                                [&](const Loop& l) { return l.sourceId == sourceId; }),
                 loops_.end());
  }
  std::unique_ptr<sw::AudioOut> out_;
  sw::WebAudio* web_ = nullptr;  // out_, when the browser has Web Audio
  static constexpr const char* kRunScene = "GAMEPLAY";
  std::vector<Loop> loops_;
  float volume_ = 1;
  bool paused_ = false;
  bool holding_ = false;
};

struct App {
  bool started = false;
  std::unique_ptr<sw::SdlWindow> window;
  std::unique_ptr<PageAudio> audio;
  sw::InputFrame input;
  sw::DrawList list;
  double lastMs = 0;
  double frame = 0;     // game steps played
  double pictures = 0;  // pictures shown
  bool paused = false;  // out of sight for one reason or more; the game shows its pause panel
  bool hidden = false;  // set by the page's handlers the moment the page is hidden
  bool away[3] = {};    // what the game was told of each reason (game::Away), as it holds it
  std::string scene;    // what the page was last told is on screen
  int backPresses = 0;  // the phone's back button, not yet given to the game
  bool backHeld = false;
  seaward::ReplayRecorder recorder;
  seaward::StepPacer pacer;
  seaward::PendingInput pending;
  seaward::QuickTaps taps;
  int focusChange = 0;               // -1 lost, +1 back since the last frame (for the replay)
  unsigned endedDives = 0;           // the daily dives' replays the page has been given
  sw::ScreenInsets recordedInsets;   // what the replays were last told of the phone's edges
  std::vector<std::string> moments;  // the page hidden or shown, covered or not (for the replay)
  int pictureW = 0, pictureH = 0;
};

App& TheApp() {
  static App app;
  return app;
}

void ShowClock(const App& app) {
  using game::GameTime, game::Stop;
  const int away = (GameTime::Holds(Stop::FocusLost) ? 1 : 0) |
                   (GameTime::Holds(Stop::PageHidden) ? 2 : 0) |
                   (GameTime::Holds(Stop::Cover) ? 4 : 0);
  seaward_page_clock(app.paused ? 1 : 0, sw::Time::time(), sw::Time::timeScale(), away);
}

// The page's safe-area insets, from CSS pixels to the picture's: the interface keeps out of the
// notch and the gesture bar from the next frame on (the page measures them again as it turns).
void FollowInsets(const App& app) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(app.window->window(), &ww, &wh);
  SDL_GetRendererOutputSize(app.window->renderer(), &ow, &oh);
  if (ww <= 0 || wh <= 0) return;
  const SDL_Rect vp = app.window->Viewport();
  const double kx = double(ow) / ww, ky = double(oh) / wh;
  // Bars beside the picture already keep it clear of whatever they cover.
  auto clear = [](double edge, int bar) { return std::max(0, int(std::lround(edge)) - bar); };
  sw::Screen::Insets in;
  in.left = clear(seaward_page_inset(0) * kx, vp.x);
  in.top = clear(seaward_page_inset(1) * ky, vp.y);
  in.right = clear(seaward_page_inset(2) * kx, ow - vp.x - vp.w);
  in.bottom = clear(seaward_page_inset(3) * ky, oh - vp.y - vp.h);
  if (!(in == sw::Screen::insets())) sw::Screen::SetInsets(in);
}

// One reason to be out of sight begins or ends: the window's focus, the page hidden, the cover
// over a phone held sideways. Each is its own stop of the game, held until that reason ends; the
// first to begin shows the pause panel, says "PauseGame" to the host and silences the sound, and
// when the last has ended the sound waits for the game to go on. A replay hears each as it was
// (the focus as the desktop's, the page and its cover as moments of the run).
void SetAway(App& app, game::Away why, bool away) {
  bool& held = app.away[int(why)];
  if (!app.started || held == away) return;
  held = away;
  game::SetAway(why, away);
  switch (why) {
    case game::Away::Focus:
      app.focusChange = away ? -1 : 1;
      break;
    case game::Away::Page:
      app.moments.push_back(away ? "page hidden" : "page shown");
      break;
    case game::Away::Cover:
      app.moments.push_back(away ? "page sideways" : "page upright");
      break;
  }
  const bool any = app.away[0] || app.away[1] || app.away[2];
  if (any && !app.paused) app.audio->SetPaused(true);
  if (!any && app.paused) app.audio->ResumeWithGame();
  app.paused = any;
  ShowClock(app);
}

}  // namespace

// Called by the page's handlers (seaward_page_listen).
extern "C" {
EMSCRIPTEN_KEEPALIVE void seaward_page_touched_now() {
  App& app = TheApp();
  if (app.started) app.audio->Open();
}
// Switching apps on a phone hides the page, often without a blur: treat it as losing focus.
EMSCRIPTEN_KEEPALIVE void seaward_page_away() {
  App& app = TheApp();
  app.hidden = true;
  SetAway(app, game::Away::Page, true);
  sw::FlushBrowserSaves();
}
EMSCRIPTEN_KEEPALIVE void seaward_page_back() { TheApp().hidden = false; }
// Where a button of the game is on the page: the centre of the UI object at `path` and its size,
// in CSS pixels, as Module.seawardWhere = {x, y, w, h} (null when there is no such object on
// screen). The page's tests touch the game there as a finger would.
EMSCRIPTEN_KEEPALIVE void seaward_page_where(const char* path) {
  App& app = TheApp();
  sw::Object* o = app.started ? sw::World::Get().FindByPath(path) : nullptr;
  auto* rt = o && o->activeInHierarchy() ? o->GetComponent<sw::RectTransform>() : nullptr;
  sw::Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!canvas) return seaward_page_place(0, 0, 0, 0, 0);
  const sw::Rect r = rt->CanvasRect();
  const float scale = canvas->ScaleFactor();
  const SDL_Rect vp = app.window->Viewport();
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(app.window->window(), &ww, &wh);
  SDL_GetRendererOutputSize(app.window->renderer(), &ow, &oh);
  if (ow <= 0 || oh <= 0) return seaward_page_place(0, 0, 0, 0, 0);
  // The picture's origin is its bottom-left corner, y up; the page's is the top-left, y down.
  const float px = (r.x + r.w / 2) * scale, py = (r.y + r.h / 2) * scale;
  const float kx = float(ww) / float(ow), ky = float(wh) / float(oh);
  seaward_page_place(1, (vp.x + px) * kx, (vp.y + float(vp.h) - py) * ky, r.w * scale * kx,
                     r.h * scale * ky);
}
EMSCRIPTEN_KEEPALIVE void seaward_page_back_key() { ++TheApp().backPresses; }
}

namespace {

bool Start(App& app) {
  seaward::Options o;
  o.dataDir = sw::kBrowserSavesDir;
  if (seaward_page_wants_english()) o.lang = "en";
  std::string sets(size_t(seaward_page_sets_size()), '\0');
  seaward_page_sets(sets.data(), int(sets.size()));
  sets.resize(sets.find('\0'));
  for (size_t at = 0; at < sets.size();) {
    const size_t end = std::min(sets.find('\n', at), sets.size());
    const std::string line = sets.substr(at, end - at);
    at = end + 1;
    if (line.find('=') == std::string::npos || line.find('.') > line.find('='))
      sw::Debug::LogWarning("?set=" + line + ": expected Comp.field=VALUE, left out");
    else
      o.sets.push_back(line);
  }
  char clock[24] = {};
  seaward_page_clock_param(clock, int(sizeof clock));
  const std::string at = clock;
  if (at.size() == 19 && seaward::IsDay(at.substr(0, 10)) && at[10] == ' ' && at[13] == ':' &&
      at[16] == ':')
    o.clock = at;
  else if (!at.empty())
    sw::Debug::LogWarning("?clock=" + at + ": expected YYYY-MM-DD HH:MM:SS (UTC), left out");
  // A link's overrides play on a scratch copy of the player's saves, said on screen: a shared
  // address must not rewrite anyone's progress.
  o.scratchSaves = !o.sets.empty();
#ifdef SEAWARD_BOARD
  o.board = SEAWARD_BOARD;
#endif
  if (const int size = seaward_page_board_size(); size >= 0) {
    std::string board(size_t(size), '\0');
    seaward_page_board(board.data(), size);
    board.resize(board.find('\0'));
    std::string origin, rest;
    if (board.empty() || sw::SplitUrl(board, origin, rest))
      o.board = board;
    else
      sw::Debug::LogWarning("?board=" + board + ": not an http:// or https:// address, left out");
  }
  sw::Http::Use(sw::WebHttp());
  std::string err;
  // The preloaded files sit at /assets and /scenes, beside this notional executable.
  if (!seaward::SetUpEngine(o, "/seaward", &err)) return Fail(err), false;

  std::string report;
  app.window = sw::SdlWindow::Open("Seaward", 405, 720, &report);
  if (!app.window) return Fail(report), false;
  if (!report.empty()) sw::Debug::Log(report);

  // Browsers keep sound off until the first touch: the sound opens then, or now if the player
  // touched the page while it loaded.
  app.audio = std::make_unique<PageAudio>();
  if (seaward_page_touched()) app.audio->Open();
  sw::AudioSource::SetOutput(app.audio.get());
  app.audio->SetListenerVolume(sw::AudioListener::volume());

  InstallHost();
  sw::Device::SetVibrator([](int ms) { seaward_page_vibrate(ms); });
  sw::Share::SetSender(sw::WebShare());
  sw::InstallWebTextField();
  sw::Device::SetInstaller(sw::WebInstaller());
  sw::World::Get().drawStep = [&app] { sw::BuildDrawList(app.list); };
  sw::Device::SetScreenSize(app.window->PictureWidth(), app.window->PictureHeight());
  app.pictureW = app.window->PictureWidth();
  app.pictureH = app.window->PictureHeight();
#ifdef SEAWARD_HAVE_DEV_HOST
  const char* host = "dev";
#else
  const char* host = "recording";  // it only logs, as the headless one only records
#endif
  seaward::TakeSavedSettings();
  // Each daily dive starts afresh and is kept as its own replay for the board; a replay the board
  // serves is played here for a ghost, the page's game set aside meanwhile.
  seaward::DailyDives::Install(o, host, true);
  seaward::DailyDives::ProgramStarts(o);
  game::Board::hooks().ghostOfReplay = [&app](const std::string& replay, std::string& ghost,
                                              std::string& why) {
    return seaward::GhostOfReplayInPlace(replay, ghost, why, [&app] {
      InstallHost();
      sw::AudioSource::SetOutput(app.audio.get());
    });
  };
  if (seaward_page_wants_record()) {
    if (!app.recorder.Open("/tmp/seaward.replay", o, host, &err))
      sw::Debug::LogWarning("no replay: " + err);
  }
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
  // The back button reaches the game as a press of Escape: down one frame, up the next.
  if (app.backHeld) {
    app.input.keys.push_back({"Escape", false});
    app.backHeld = false;
  } else if (app.backPresses > 0) {
    --app.backPresses;
    app.input.keys.push_back({"Escape", true});
    app.backHeld = true;
  }
  // A tap made while the page loaded reaches the game as a tap on its first frame (the splash
  // takes it as the go-ahead) instead of being lost.
  if (app.frame == 0 && seaward_page_early_tap()) {
    app.input.pointerPressed = app.input.pointerReleased = true;
    app.input.pointerPos = {app.window->PictureWidth() * 0.5f, app.window->PictureHeight() * 0.5f};
  }
  const double now = emscripten_get_now();
  const double measured = (now - app.lastMs) / 1000.0;
  app.lastMs = now;

  const Uint32 flags = SDL_GetWindowFlags(app.window->window());
  if (app.input.focusLost)
    SetAway(app, game::Away::Focus, true);
  else if (flags & SDL_WINDOW_INPUT_FOCUS)
    SetAway(app, game::Away::Focus, false);
  SetAway(app, game::Away::Page, app.hidden);
  // Held sideways the game is out of sight under the page's cover.
  SetAway(app, game::Away::Cover, seaward_page_sideways() != 0);

  seaward::FrameInput seen;
  seen.input = app.input;
  seen.focus = app.focusChange;
  seen.moments = std::move(app.moments);
  app.moments.clear();
  if (app.window->PictureWidth() != app.pictureW || app.window->PictureHeight() != app.pictureH) {
    app.pictureW = seen.screenW = app.window->PictureWidth();
    app.pictureH = seen.screenH = app.window->PictureHeight();
  }
  app.pending.Add(seen);
  // The steps come due since the last animation frame (a hidden tab gets none, and coming back
  // plays at most a few); the last of them builds the picture.
  const int steps = app.pacer.Steps(measured);
  for (int i = 0; i < steps; ++i) {
    seaward::FrameInput in = app.pending.Take();
    app.taps.Split(in.input);
    ++app.frame;
    sw::Device::SetScreenSize(app.window->PictureWidth(), app.window->PictureHeight());
    // The phone's edges as the page last measured them: a replay lays the interface out the same.
    if (!(sw::Screen::insets() == app.recordedInsets)) {
      in.insetsChanged = true;
      in.insets = app.recordedInsets = sw::Screen::insets();
    }
    std::function<void()> picture;
    if (i < steps - 1) picture = std::move(sw::World::Get().drawStep);
    sw::World::Get().Frame(seaward::kGameStep, in.input);
    if (picture) sw::World::Get().drawStep = std::move(picture);
    seaward::DailyDives::AfterStep(in);  // a daily dive begun on home starts afresh here
    if (seaward::DailyDives::EndedDives() != app.endedDives) {
      app.endedDives = seaward::DailyDives::EndedDives();
      seaward_page_dive_replay(seaward::DailyDives::EndedDiveReplay().c_str());
    }
    if (app.recorder.active()) {
      app.recorder.Frame((long long)app.frame, in);
      if (sw::World::Get().activeScene() == "GAMEOVER") {
        app.recorder.Finish((long long)app.frame);
        seaward_page_replay_ready("/tmp/seaward.replay");
      }
    }
  }
  if (steps > 0) seaward_page_steps(double(app.frame));
  app.audio->Pump();
  app.focusChange = 0;
  app.window->Present(app.list);
  game::Board::Poll();  // the board's answers, between steps
  seaward_page_work(emscripten_get_now() - now);
  if (sw::World::Get().activeScene() != app.scene) {
    app.scene = sw::World::Get().activeScene();
    seaward_page_scene(app.scene.c_str());
  }
  seaward_page_frame_shown(++app.pictures);
  ShowClock(app);
  FollowInsets(app);

  if (sw::Application::quitRequested()) {
    emscripten_cancel_main_loop();
    app.audio->SetPaused(true);
    seaward_page_closed();
  }
}

}  // namespace

int main() {
  sw::MountBrowserSaves();
  seaward_page_status("Loading the saves");
  seaward_page_listen();
  // 0: one frame per browser animation frame, at the screen's own rate.
  emscripten_set_main_loop_arg(Tick, &TheApp(), 0, false);
  return 0;
}
