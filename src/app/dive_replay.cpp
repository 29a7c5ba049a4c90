#include "dive_replay.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/game.h"
#include "host/dev_host.h"
#include "platform/base/log.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/world.h"
#include "platform/program/program.h"
#include "platform/save/prefs.h"
#include "platform/save/settings_store.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/random.h"
#include "platform/time/trace.h"
#include "play_frame.h"
#include "run/board.h"
#include "run/daily_dive.h"
#include "run/save_keys.h"
#include "setup.h"

#ifndef __EMSCRIPTEN__
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#endif

namespace seaward {

namespace {

// The session's dives: configuration of the program, kept across its resets.
struct Dives {
  Options session;
  std::string host;
  bool record = false;
  bool installed = false;
  // The dive under way since the last fresh start (or the program's start).
  bool inDive = false;
  std::string sessionDay;  // the day the session's own daily dives play ("" for today's)
  ReplayRecorder recorder;
  bool recording = false;
  long long frames = 0;
  std::string ended;  // the last dive's replay, whole
  unsigned endedCount = 0;
};

Dives& TheDives() {
  static Dives d;
  return d;
}

// The dive is over (game over or left): the session's days again.
void EndDive(Dives& d) {
  d.inDive = false;
  d.recording = false;
  game::DailyDive::forcedDay = d.sessionDay;
}

void BeginRecording(Dives& d, const Options& o) {
  d.ended.clear();
  d.frames = 0;
  d.recording = d.record;
  if (d.record) {
    d.recorder = ReplayRecorder();
    d.recorder.OpenInMemory(o, d.host);
  }
}

// The day's dive from a fresh program, as a start with `--scene GAMEPLAY --daily DAY` makes
// one: what the replay's player sets up from the header is what is set up here.
void FreshStart(Dives& d) {
  sw::World& world = sw::World::Get();
  game::DailyDive::freshStartWanted = false;
  const std::string day = game::DailyDive::Today();
  const std::string sessionDay = game::DailyDive::forcedDay;
  // A new seed, drawn from the session's random source: a session played again draws it again.
  const unsigned long long seed = (unsigned long long)sw::Random::NextU32() + 1;
  sw::DeviceInfo device = sw::Device::info();
  // A clock given at the start runs with the run's time, which starts again: it goes on from now.
  if (!device.utcDateTime.empty()) device.utcDateTime = sw::Device::UtcDateTime();
  auto inputHook = std::move(world.inputHook);
  auto drawStep = std::move(world.drawStep);
  const sw::ScreenInsets insets = sw::Screen::insets();  // the phone's edges stay where they are
  std::unique_ptr<sw::SettingsStore> saves = sw::Prefs::Take();

  sw::ResetProgram(seed);
  sw::Prefs::Use(std::move(saves));
  sw::Device::Set(device);
  sw::Screen::SetInsets(insets);
  game::Install(d.session.lang);
  game::DailyDive::forcedDay = day;
  game::DailyDive::pending = true;
  TakeSavedSettings();
  world.inputHook = std::move(inputHook);
  world.drawStep = std::move(drawStep);

  Options o = d.session;
  o.seed = seed;
  o.scene = "GAMEPLAY";
  o.daily = day;
  d.inDive = true;
  d.sessionDay = sessionDay;
  BeginRecording(d, o);
  world.LoadSceneNow("GAMEPLAY");
}

}  // namespace

void TakeSavedSettings() {
  sw::AudioListener::SetVolume(
      sw::Prefs::GetInt(game::save::kAudio, game::save::kAudioUnset) == 0 ? 0.f : 1.f);
}

void DailyDives::Install(const Options& session, const std::string& host, bool record) {
  Dives& d = TheDives();
  d.session = session;
  d.host = host;
  d.record = record;
  d.inDive = d.recording = false;
  d.ended.clear();
  game::DailyDive::SetFreshStarts(true);
  game::Board::hooks().endedDiveReplay = [] { return TheDives().ended; };
#ifndef __EMSCRIPTEN__
  game::Board::hooks().ghostOfReplay = GhostOfReplay;
#endif
}

void DailyDives::ProgramStarts(const Options& session) {
  Dives& d = TheDives();
  const std::string first = session.scene.empty() ? kFirstScene : session.scene;
  if (first != "GAMEPLAY" || !game::DailyDive::pending) return;
  d.inDive = true;
  d.sessionDay = game::DailyDive::forcedDay;
  BeginRecording(d, session);
}

bool DailyDives::AfterStep(const FrameInput& in) {
  Dives& d = TheDives();
  if (d.inDive) {
    const std::string& scene = sw::World::Get().activeScene();
    if (d.recording) d.recorder.Frame(++d.frames, in);
    if (scene == "GAMEOVER") {
      if (d.recording) {
        d.recorder.Finish(d.frames);
        // Only a dive that ended as the board counts one.
        if (game::DailyDive::lastWasDaily) {
          d.ended = d.recorder.Text();
          ++d.endedCount;
        }
      }
      EndDive(d);
    } else if (scene != "GAMEPLAY") {
      EndDive(d);  // left for home: no game over, nothing to send
    }
  }
  if (!game::DailyDive::freshStartWanted) return false;
  FreshStart(d);
  return true;
}

std::string DailyDives::EndedDiveReplay() { return TheDives().ended; }
unsigned DailyDives::EndedDives() { return TheDives().endedCount; }

// ---- ghosts ----

bool ReadGhostReplay(const std::string& text, Replay& r, std::string& why) {
  if (!ParseReplay(text, "the replay", r, &why)) return false;
  std::string warning;
  if (!CheckReplayBuild(r, "the replay", sw::SceneLibrary::dir(), false, &why, &warning))
    return false;
  if (!r.sets.empty())
    return why = "the replay was played with changed game values (" + r.sets.front() + ")", false;
  if (r.daily.empty() || r.scene != "GAMEPLAY")
    return why = "the replay is not of a daily dive", false;
  if ((long long)r.frames.size() > kMostGhostFrames)
    return why = "the replay is longer than half an hour of game", false;
  return true;
}

bool PlayGhostHere(const Replay& r, std::string& ghost, std::string& why) {
  sw::World& world = sw::World::Get();
  const Options o = ReplayOptions(Options{}, r);
  sw::ResetProgram(o.seed);
  sw::Device::Set(*o.device);
  sw::Device::SetScreenSize(o.screenWidth, o.screenHeight);
  const bool dev = o.host == "dev";
  sw::Host::SetFactory(
      [dev](const std::string& cls, std::string* e) -> std::shared_ptr<sw::HostObject> {
        if (cls != kHostClass) return *e = "no host class " + cls, nullptr;
        if (dev) return std::make_shared<game::DevHost>();
        return std::make_shared<sw::RecordingHost>();
      });
  game::Install(o.lang);
  game::DailyDive::forcedDay = r.daily;
  game::DailyDive::pending = true;
  RestoreSaves(r.saves);
  sw::Screen::SetInsets(r.insets);
  TakeSavedSettings();
  std::vector<std::string> clicks;
  world.inputHook = [&clicks] {
    for (const std::string& path : clicks) {
      sw::Object* obj = sw::World::Get().FindByPath(path);
      sw::Button* b = obj ? obj->GetComponent<sw::Button>() : nullptr;
      if (b && obj->activeInHierarchy()) b->Click();
    }
  };
  world.LoadSceneNow(o.scene);
  // Played to its end and checked there as the board checks it: an edited replay is no ghost.
  const long long frames = (long long)r.frames.size();
  for (long long f = 1; f <= frames; ++f) PlayFrame(r.frames[size_t(f - 1)], clicks, false);
  world.inputHook = nullptr;
  const std::string differs = CompareEnd(r, world.activeScene(), CurrentSaves(), frames);
  if (!differs.empty()) return why = "the replay went differently: " + differs, false;
  if (!game::DailyDive::lastWasDaily)
    return why = "the replay stops before its daily dive is over", false;
  ghost = game::DailyDive::lastPath;
  if (ghost.empty()) return why = "the dive kept no path", false;
  return true;
}

bool GhostOfReplayInPlace(const std::string& text, std::string& ghost, std::string& why,
                          const std::function<void()>& reinstall) {
  Replay r;
  if (!ReadGhostReplay(text, r, why)) return false;
  Dives& d = TheDives();
  sw::World& world = sw::World::Get();
  const std::string scene = world.activeScene();
  const std::string sessionDay = game::DailyDive::forcedDay;
  const unsigned long long seed = (unsigned long long)sw::Random::NextU32() + 1;
  const sw::DeviceInfo device = sw::Device::info();
  const sw::ScreenInsets insets = sw::Screen::insets();
  auto inputHook = std::move(world.inputHook);
  auto drawStep = std::move(world.drawStep);
  auto sink = std::move(sw::Debug::sink);
  auto tell = std::move(sw::Debug::tell);
  sw::Debug::sink = nullptr;
  sw::Debug::tell = nullptr;
  std::unique_ptr<sw::SettingsStore> saves = sw::Prefs::Take();
  // The live sounds stop where they play; the replay's go nowhere.
  sw::ResetProgram(seed);
  sw::AudioSource::SetOutput(nullptr);
  const bool ok = PlayGhostHere(r, ghost, why);
  if (!ok) ghost.clear();

  sw::ResetProgram(seed);
  sw::Prefs::Use(std::move(saves));
  sw::Device::Set(device);
  sw::Device::SetScreenSize(device.screenWidth, device.screenHeight);
  sw::Screen::SetInsets(insets);
  game::Install(d.session.lang);
  game::DailyDive::forcedDay = sessionDay;
  TakeSavedSettings();
  if (reinstall) reinstall();
  sw::Debug::sink = std::move(sink);
  sw::Debug::tell = std::move(tell);
  world.inputHook = std::move(inputHook);
  world.drawStep = std::move(drawStep);
  if (!scene.empty()) world.LoadSceneNow(scene);
  return ok;
}

#ifndef __EMSCRIPTEN__
namespace {

bool WriteAll(int fd, const std::string& s) {
  const char* p = s.data();
  size_t n = s.size();
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

}  // namespace

bool GhostOfReplay(const std::string& text, std::string& ghost, std::string& why) {
  Replay r;
  if (!ReadGhostReplay(text, r, why)) return false;
  // The replay plays in a copy of this process: the game on screen, its saves and its sound
  // stay exactly as they are, whatever the replay does.
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return why = "cannot play the replay (no pipe)", false;
  const pid_t pid = fork();
  if (pid < 0) {
    close(pipeFd[0]);
    close(pipeFd[1]);
    return why = "cannot play the replay (no process)", false;
  }
  if (pid == 0) {
    close(pipeFd[0]);
    // The player's store belongs to the game: this copy lets go of it without a word to it.
    (void)sw::Prefs::Take().release();
    sw::AudioSource::SetOutput(nullptr);
    sw::Debug::sink = nullptr;
    sw::Debug::tell = nullptr;
    sw::Trace::Close();
    std::string found, said;
    const bool ok = PlayGhostHere(r, found, said);
    WriteAll(pipeFd[1], (ok ? "1" : "0") + (ok ? found : said));
    close(pipeFd[1]);
    _exit(0);
  }
  close(pipeFd[1]);
  // Half an hour of game plays in well under a second; a copy that takes far longer is stuck.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string answer;
  char buf[65536];
  bool done = false, timedOut = false;
  while (!done) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd p{pipeFd[0], POLLIN, 0};
    const int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = read(pipeFd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      done = true;
      break;
    }
    answer.append(buf, size_t(n));
  }
  close(pipeFd[0]);
  if (timedOut) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) return why = "the replay took too long to play", false;
  if (answer.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return why = "the replay could not be played", false;
  if (answer[0] != '1') return why = answer.substr(1), false;
  ghost = answer.substr(1);
  return true;
}
#endif

}  // namespace seaward
