#include "desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "dive_replay.h"
#include "game/game.h"
#include "host/dev_host.h"
#include "platform/backends/sdl_audio.h"
#include "platform/backends/sdl_render.h"
#include "platform/backends/sdl_window.h"
#include "platform/base/log.h"
#include "platform/builtin/components.h"
#include "platform/builtin/render.h"
#include "platform/device/device.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/application.h"
#include "platform/objects/world.h"
#include "platform/render/draw_list.h"
#include "platform/save/settings_store.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "play_frame.h"
#include "quick_taps.h"
#include "replay.h"
#include "run/board.h"
#include "screenshot.h"
#include "setup.h"
#include "step_pacer.h"

namespace seaward {

namespace {

// Vsync that does not wait (virtual displays, some drivers) shows as frames well shorter than the
// screen's refresh; after this many in a row the loop keeps time itself.
constexpr int kFastFramesToDistrustVsync = 30;

// Every line in the data folder's log, so that a player can send it along with a report (the
// fine detail of every dive only with SEAWARD_LOG=detail); on stderr only the lines told to the
// person (the game's own diagnostics, warnings and errors included, stay in the log). Lines are
// written out in blocks: at once for a warning or an error, else at most a second after they
// were said, and when the game ends.
class LogFile {
 public:
  explicit LogFile(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    path_ = dir + "/seaward.log";
    file_.open(path_, std::ios::binary | std::ios::trunc);
    const char* want = std::getenv("SEAWARD_LOG");
    sw::Debug::details = want && std::string(want) == "detail";
    sw::Debug::sink = [this](sw::LogLevel level, const std::string& text) { Write(level, text); };
    sw::Debug::tell = [](sw::LogLevel level, const std::string& text) {
      std::cerr << "seaward: " << sw::LevelName(level) << ": " << text << "\n";
    };
  }
  ~LogFile() {
    sw::Debug::sink = nullptr;
    sw::Debug::tell = nullptr;
    file_.flush();
  }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  void Write(sw::LogLevel level, const std::string& text) {
    if (!file_) return;
    const double now = sw::Time::realtimeAsDouble();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%10.3f ", now);
    file_ << stamp << sw::LevelName(level) << ": " << text << "\n";
    if (level != sw::LogLevel::Normal || now - flushed_ >= 1.0) Flush(now);
  }
  // Once a frame: what waited in the buffer for more than a second goes out.
  void Tick() {
    const double now = sw::Time::realtimeAsDouble();
    if (now - flushed_ >= 1.0) Flush(now);
  }

 private:
  void Flush(double now) {
    file_.flush();
    flushed_ = now;
  }
  std::string path_;
  std::ofstream file_;
  double flushed_ = 0;
};

// Everything the game ships is read, and its scenes are built once aside, at start-up: an image
// that is damaged, a sound or a font that does not load stops the game with the file named,
// rather than on the way into a dive. What the first screen needs is checked before the window
// opens (the pictures' files whole, without decoding them; the fonts; the first scene); the
// sounds and the other scenes, which take most of the time, once the first frame is shown.
std::vector<std::filesystem::path> AssetFiles() {
  namespace fs = std::filesystem;
  const fs::path root = sw::Resources::root();
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(
           root, fs::directory_options::follow_directory_symlink, ec);
       !ec && it != fs::end(it); it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  return files;
}

bool CheckFirstAssets(const std::string& first, std::string* err) {
  const std::filesystem::path root = sw::Resources::root();
  std::string e;
  for (const std::filesystem::path& f : AssetFiles()) {
    const std::string ext = f.extension().string();
    const std::string path = f.lexically_relative(root).replace_extension().generic_string();
    if (ext == ".png" && !sw::Resources::LoadSprite(path, &e)) return *err = "image: " + e, false;
    if (ext == ".ttf" && !sw::Resources::LoadFont(path, &e)) return *err = "font: " + e, false;
  }
  if (!sw::SceneLibrary::Validate(first, &e)) return *err = e, false;
  return true;
}

bool CheckOtherAssets(const std::string& first, std::string* err) {
  const std::filesystem::path root = sw::Resources::root();
  std::string e;
  for (const std::filesystem::path& f : AssetFiles()) {
    const std::string ext = f.extension().string();
    const std::string path = f.lexically_relative(root).replace_extension().generic_string();
    if ((ext == ".ogg" || ext == ".wav") && !sw::Resources::LoadClip(path, &e))
      return *err = "sound: " + e, false;
  }
  const std::vector<std::string> present = sw::SceneLibrary::SceneNames();
  for (const char* name :
       {"LOADING", "HOME", "GAMEPLAY", "GAMEOVER", "CHARACTERS", "CHARACTERS2", "RECORDS"})
    if (name != first && std::find(present.begin(), present.end(), name) != present.end())
      if (!sw::SceneLibrary::Validate(name, &e)) return *err = e, false;
  return true;
}

bool HasVsync(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

// The shortest frame a waiting vsync can give on the window's screen.
double ShortestVsyncFrame(SDL_Window* w) {
  SDL_DisplayMode mode{};
  int hz = 60;
  if (SDL_GetWindowDisplayMode(w, &mode) == 0 && mode.refresh_rate > 0) hz = mode.refresh_rate;
  return 0.75 / hz;
}

}  // namespace

int RunDesktop(const Options& cl, const std::string& exe) {
  // A replay brings its own run; it is read and checked before the window opens.
  Replay replay;
  const bool replaying = !cl.replayFile.empty();
  Options o = cl;
  if (replaying) {
    if (!OpenReplay(cl, exe, replay, o)) return 2;
    o.headless = false;
  }
  LogFile log(o.dataDir.empty() ? sw::DefaultDataDir() : o.dataDir);

  std::string err;
  if (!SetUpEngine(o, exe, &err)) {
    std::cerr << "seaward: " << err << "\n";
    return 2;
  }
  const std::string first = o.scene.empty() ? kFirstScene : o.scene;
  if (!CheckFirstAssets(first, &err)) {
    std::cerr << "seaward: " << err << "\n";
    return 2;
  }

  std::string report;
  std::unique_ptr<sw::SdlWindow> window = sw::SdlWindow::Open("Seaward", 405, 720, &report);
  if (!window) {
    std::cerr << "seaward: " << report << "\n";
    return 2;
  }
  if (!report.empty()) {
    std::cerr << "seaward: " << report << "\n";
    sw::Debug::Log(report);
  }

  report.clear();
  std::unique_ptr<sw::AudioOut> audio = sw::SdlAudio::Open(&report);
  if (!report.empty()) {
    std::cerr << "seaward: " << report << "\n";
    sw::Debug::Log(report);
  }
  sw::AudioSource::SetOutput(audio.get());
  audio->SetListenerVolume(sw::AudioListener::volume());

  // A replay keeps the recorded picture size; the window shows it scaled.
  if (!replaying) sw::Device::SetScreenSize(window->PictureWidth(), window->PictureHeight());
  if (replaying) {
    RestoreSaves(replay.saves);
    sw::Screen::SetInsets(replay.insets);
  }
  TakeSavedSettings();
  DailyDives::Install(o, HostKind(o), !replaying);
  DailyDives::ProgramStarts(o);
  ReplayRecorder recorder;
  if (!o.recordFile.empty() && !recorder.Open(o.recordFile, o, HostKind(o), &err)) {
    std::cerr << "seaward: " << err << "\n";
    return 2;
  }
  sw::World::Get().LoadSceneNow(first);

  const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  bool selfTimed = !HasVsync(window->renderer());
  int fastFrames = 0;  // pictures in a row that a waiting vsync could not have given
  bool focusPaused = false;
  sw::InputFrame input;
  QuickTaps taps;
  StepPacer pacer;
  PendingInput pending;
  sw::DrawList list;
  sw::World::Get().drawStep = [&list] { sw::BuildDrawList(list); };
  FrameInput in;
  std::vector<std::string> clicks;
  int pictureW = sw::Device::info().screenWidth, pictureH = sw::Device::info().screenHeight;
  long long played = 0;     // game steps played
  bool shotFailed = false;  // a screenshot asked for and not written: the game ends with exit 2
  bool assetsChecked = false;

  int status = 0;
  for (long long picture = 1; !shotFailed; ++picture) {
    window->PollInput(input);
    if (input.quitRequested || sw::Application::quitRequested()) break;
    if (replaying && played >= (long long)replay.frames.size()) break;

    const Uint64 now = SDL_GetPerformanceCounter();
    const double measured = double(now - last) / double(ticksPerSecond);
    last = now;
    if (!selfTimed && picture > 1) {
      fastFrames = measured < ShortestVsyncFrame(window->window()) ? fastFrames + 1 : 0;
      if (fastFrames > kFastFramesToDistrustVsync) {
        selfTimed = true;
        sw::Debug::Log("vsync does not wait here: the game keeps 60 frames a second itself");
      }
    }

    const Uint32 flags = SDL_GetWindowFlags(window->window());
    if (!replaying) {
      FrameInput seen;
      seen.input = input;
      if (input.focusLost && !focusPaused) {
        seen.focus = -1;
        audio->SetPaused(true);
        focusPaused = true;
      } else if (focusPaused && (flags & SDL_WINDOW_INPUT_FOCUS) &&
                 !(flags & SDL_WINDOW_MINIMIZED)) {
        seen.focus = 1;
        audio->SetPaused(false);
        focusPaused = false;
      }
      if (window->PictureWidth() != pictureW || window->PictureHeight() != pictureH) {
        pictureW = seen.screenW = window->PictureWidth();
        pictureH = seen.screenH = window->PictureHeight();
      }
      pending.Add(seen);
    }

    // The steps that have come due since the last picture; the last of them (or one a
    // screenshot is asked of) builds the picture, and a picture with none shows the last again.
    const int steps = pacer.Steps(measured);
    for (int i = 0; i < steps && !shotFailed; ++i) {
      if (replaying && played >= (long long)replay.frames.size()) break;
      const long long step = played + 1;
      if (replaying) {
        in = replay.frames[size_t(step - 1)];
        if (in.focus) audio->SetPaused(in.focus < 0);
      } else {
        in = pending.Take();
        taps.Split(in.input);
      }
      const bool shot = std::any_of(o.screenshots.begin(), o.screenshots.end(),
                                    [step](const FrameShot& s) { return s.frame == step; });
      PlayFrame(in, clicks, i == steps - 1 || shot);
      played = step;
      recorder.Frame(step, in);
      DailyDives::AfterStep(in);  // a daily dive begun on home starts afresh here
      for (const FrameShot& s : o.screenshots) {
        if (s.frame != step) continue;
        std::string e;
        if (!SaveScreenshot(list, s.file, &e)) {
          std::cerr << "seaward: screenshot: " << e << "\n";
          shotFailed = true;
        }
      }
    }
    window->Present(list);
    game::Board::Poll();  // the board's answers, between steps
    log.Tick();
    // The first picture is on the screen: now what the later screens need.
    if (!assetsChecked && played > 0) {
      assetsChecked = true;
      if (!CheckOtherAssets(first, &err)) {
        std::cerr << "seaward: " << err << "\n";
        status = 2;
        break;
      }
    }

    // Keep time ourselves when nothing waits for the screen: no vsync, vsync that returns at
    // once, or a minimised window that presents nowhere.
    if (selfTimed || (flags & SDL_WINDOW_MINIMIZED)) {
      const double spent = double(SDL_GetPerformanceCounter() - now) / double(ticksPerSecond);
      const double wait = kGameStep - spent;
      if (wait > 0) SDL_Delay(Uint32(wait * 1000.0));
    }
  }

  recorder.Finish(played);
  // A replay played to its end is checked as a headless one is, and the window says how it went
  // for a few seconds (or until it is closed).
  if (replaying && status == 0 && !shotFailed && played == (long long)replay.frames.size()) {
    const std::string differs =
        CompareEnd(replay, sw::World::Get().activeScene(), CurrentSaves(), played);
    if (differs.empty()) {
      sw::Debug::Log("replay checked: the run went as recorded to its end");
      game::ShowNotice("Replay checked: the same run");
    } else {
      std::cerr << "seaward: " << cl.replayFile << ": the replay went differently: " << differs
                << "\n";
      sw::Debug::LogWarning("the replay went differently: " + differs);
      game::ShowNotice("This replay went differently: " + differs);
      status = 1;
    }
    sw::BuildDrawList(list);
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool seen = driver != "dummy" && driver != "offscreen";
    for (Uint64 until = SDL_GetTicks64() + (seen ? 4000 : 0); SDL_GetTicks64() < until;) {
      window->PollInput(input);
      if (input.quitRequested) break;
      window->Present(list);
      SDL_Delay(16);
    }
  }
  sw::AudioSource::SetOutput(nullptr);
  sw::World::Get().Reset();
  audio.reset();
  window.reset();
  SDL_Quit();
  return shotFailed ? 2 : status;
}

}  // namespace seaward
