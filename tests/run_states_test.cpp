// Every state of a run against every short sequence of what can happen in it, through the real
// game: from each of the nine states (ready, crouching, falling, slow motion, the continue offer,
// the resume countdown, the drop-in, the checkpoint panel, game over) every sequence of up to
// five of the sixteen events below is played headless, and after every frame of it:
//  - the pause panel up: game time stopped and nothing of the dive moved since the panel came;
//  - no jump and no open dive with no heart left;
//  - one heart per hit (a hit's heart may still be on its way), never two in a frame;
//  - one "GameOver" per game, said by the time the game leaves the gameplay scene;
//  - "PauseGame" and "ContinueGame" in turn, "PauseGame" with each showing of the panel;
//  - the scale is what game time's owner makes of its reasons, and when the last stop ends the
//    run goes on at the scale and with the slow motion it had when the first began.
// A failure prints the sequence as an input script and the command line that replays it.
//
// The walk is breadth first and shares its work: a sequence is played in a copy of the process
// (fork) made once its start state is reached, and sequences that bring the run to a state already
// walked with as many events still to come (the same screens, stops, pace, hearts, dive state
// and messages) share that state's walk instead of repeating it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/input_script.h"
#include "app/play_frame.h"
#include "host/ext_init.h"
#include "navigation/scene_loader.h"
#include "platform/builtin/ui.h"
#include "platform/device/host.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/time/time.h"
#include "run/game_time.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/pickups.h"
#include "run/player.h"
#include "tests/harness.h"

namespace game {
namespace {

// What the run is started with, as the command line gives it.
const char* const kSets[][2] = {
    {"enemies", "[]"},  // nothing but the events touches the diver
    {"divers", "[]"},
    {"continueEvery", "0"},    // the first loss of the last heart is offered a continue
    {"checkpointEvery", "1"},  // every splash reaches a checkpoint
};

using Lines = std::vector<std::pair<int, std::string>>;  // (frame from the event's first, line)

struct Event {
  const char* name;
  Lines lines;
  int frames;                // played from the event's first frame on, at most
  bool (*over)() = nullptr;  // once the lines are played: what ends the event sooner
};

bool NoCountdown() { return !GameTime::Holds(Stop::Countdown); }
bool NotDroppingIn() {
  const Player* p = Player::current.get();
  return Player::GameReady || !p ||
         std::fabs(p->object().position().y - Player::startingHeight) < 1e-3f;
}
bool HeartTaken();

const std::vector<Event>& Events() {
  static const std::vector<Event> events = {
      {"pause button", {{0, "click Canvas/PauseButton"}}, 2},
      {"pause key", {{0, "key P down"}, {1, "key P up"}}, 2},
      {"resume", {{0, "click Canvas/PausePanel/Window/Resume"}}, 2},
      {"home", {{0, "click Canvas/PausePanel/Window/Home"}}, 2},
      {"focus lost", {{0, "focus lost"}}, 2},
      {"focus back", {{0, "focus back"}}, 2},
      {"page hidden", {{0, "page hidden"}}, 2},
      {"page shown", {{0, "page shown"}}, 2},
      {"pickup touched", {{0, "touch powerup"}}, 2},
      {"bird hit", {{0, "touch bird_small"}}, 2},
      {"splash", {{0, "touch World/Water"}}, 2},
      // What follows the last heart is decided 0.5 s of game time after the hit.
      {"last heart lost", {{0, "hearts 1"}, {0, "touch bird_small"}}, 36, HeartTaken},
      {"continue accepted",
       {{0, "click Canvas/ContinuePanel/Continue"}, {1, "host GetAndroidMsg RewardIsContinuePlay"}},
       2},
      {"continue declined", {{0, "click Canvas/ContinuePanel/Decline"}}, 2},
      // Nothing happens where nothing of the kind is under way.
      {"countdown ends", {}, 140, NoCountdown},  // 2.26 s of real time and a little more
      {"drop-in ends", {}, 35, NotDroppingIn},   // the drop onto the ladder takes 0.5 s
  };
  return events;
}

Player* Diver() { return Player::current.get(); }
bool Active(const sw::Ref<sw::Object>& o) { return o && o->activeSelf(); }
bool PanelUp() { return Manager::current && Active(Manager::current->GamePause); }
bool HeartTaken() {
  const SceneLoader* loader = SceneLoader::current.get();
  return Player::health <= 0 && ((Manager::current && Active(Manager::current->continuePanel)) ||
                                 (loader && loader->Leaving()));
}
bool StandingReady() {
  return Player::GameReady && Player::state == State::idle && !GameTime::Stopped();
}

// The invariants, looked at after every frame.
class Watch {
 public:
  std::string failure;

  void Attach() {
    Player::OnJump.Attach([this] {
      ++jumps_;
      if (Player::health <= 0) Fail("a jump with no heart left");
    });
    Player::OnDie.Attach([this] { ++hits_; });
    Player::OnSplash.Attach([this] { ++splashes_; });
  }

  // After a frame; `scriptedHearts` is the hearts a script line set before it (-1: none).
  void AfterFrame(int heartsBefore, int scriptedHearts) {
    if (!failure.empty()) return;
    const std::string scene = sw::World::Get().activeScene();
    const float scale = sw::Time::timeScale();
    if (scale != GameTime::Scale()) Fail("the scale is " + Num(scale) + ", not its owner's");

    // Hearts: one per hit.
    const int expectedBefore =
        scriptedHearts >= 0 ? std::min(heartsBefore, scriptedHearts) : heartsBefore;
    const int drop = expectedBefore - Player::health;
    if (drop > 1) Fail("two hearts lost in one frame");
    if (drop > 0) lost_ += drop;
    if (lost_ > hits_ || lost_ < hits_ - 1)
      Fail(std::to_string(lost_) + " hearts lost for " + std::to_string(hits_) + " hits");
    if (Player::GameReady && Player::health <= 0) Fail("a dive open with no heart left");

    // Host messages.
    auto& sent = sw::RecordingHost::sent;
    int pausesNow = 0;
    for (; seen_ < sent.size(); ++seen_) {
      const std::string& m = sent[seen_];
      if (m == "GameOver" && ++gameOvers_ > 1) Fail("a second \"GameOver\"");
      if (m == "PauseGame" || m == "ContinueGame") {
        const bool pause = m == "PauseGame";
        if (pause == lastWasPause_) Fail("\"" + m + "\" twice in a row");
        lastWasPause_ = pause;
        pausesNow += pause;
      }
    }
    if (scene != "GAMEPLAY" && inGameplay_ && gameOvers_ != 1)
      Fail("the gameplay scene left without one \"GameOver\"");
    inGameplay_ = scene == "GAMEPLAY";

    // The pause panel: stopped, and still since it came.
    const bool panel = PanelUp();
    if (panel && scale != 0) Fail("the pause panel up with the scale at " + Num(scale));
    if (panel && scriptedHearts >= 0) still_.health = std::min(still_.health, scriptedHearts);
    if (panel && !panelWas_) {
      if (pausesNow != 1) Fail("the pause panel came without one \"PauseGame\"");
      still_ = Still();
    } else if (panel && Still() != still_) {
      Fail("the dive moved behind the pause panel");
    } else if (!panel && pausesNow > 0) {
      Fail("\"PauseGame\" with no pause panel");
    }
    panelWas_ = panel;

    // The run's own pace goes on as it was once the last stop ends.
    const bool stopped = GameTime::Stopped();
    if (stopped && !stoppedWas_) {
      paceAtStop_ = GameTime::pace();
      scaleAtStop_ = lastMovingScale_;
      slowAtStop_ = PowerUp::remainningDuration;
    } else if (!stopped && stoppedWas_ && GameTime::pace() == paceAtStop_ && GameTime::InRun()) {
      const bool slowRanOut = slowAtStop_ > 0 && slowAtStop_ <= 0.1f + 1e-4f;
      if (scale != scaleAtStop_ && !slowRanOut)
        Fail("the run went on at " + Num(scale) + ", not at " + Num(scaleAtStop_));
      if (std::fabs(PowerUp::remainningDuration - slowAtStop_) > 0.1f + 1e-4f)
        Fail("the slow motion had " + Num(slowAtStop_) + " s left at the stop and " +
             Num(PowerUp::remainningDuration) + " s after it");
    }
    stoppedWas_ = stopped;
    if (!stopped) lastMovingScale_ = scale;
  }

  // What this watch would go on to check, for the walk's sharing of equal states.
  void Mix(std::vector<int>& key) const {
    key.insert(key.end(), {hits_ - lost_, gameOvers_, lastWasPause_, panelWas_, stoppedWas_,
                           int(paceAtStop_)});
  }

 private:
  // What game time moves: its clock, the dive (the diver's state and speeds: what it does in
  // the air), the hearts, the height, the slow motion and what the diver touches. (Where the
  // diver is drawn is not among them: its drop onto the ladder plays in real time.)
  struct Snapshot {
    double gameTime;
    int state, health, distance, jumps, hits, splashes;
    float x, y, slow;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Still() const {
    const Player* p = Diver();
    return {sw::Time::timeAsDouble(),
            int(Player::state),
            Player::health,
            Distance::Value,
            jumps_,
            hits_,
            splashes_,
            p ? p->x : 0,
            p ? p->y : 0,
            PowerUp::remainningDuration};
  }
  void Fail(const std::string& why) {
    if (failure.empty()) failure = "frame " + std::to_string(sw::Time::frameCount()) + ": " + why;
  }
  static std::string Num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
  }

  int jumps_ = 0, hits_ = 0, splashes_ = 0, lost_ = 0, gameOvers_ = 0;
  size_t seen_ = 0;
  bool lastWasPause_ = false, panelWas_ = false, stoppedWas_ = false, inGameplay_ = false;
  Snapshot still_{};
  Pace paceAtStop_ = Pace::Normal;
  float scaleAtStop_ = 1, slowAtStop_ = 0, lastMovingScale_ = 1;
};

// The game in this process, played a frame at a time from script lines.
class Game {
 public:
  Watch watch;
  std::string script;  // every line played, as an input script

  Game() {
    seaward::test::Fresh();
    sw::Host::SetFactory(
        [](const std::string&, std::string*) { return std::make_shared<sw::RecordingHost>(); });
    std::string err;
    for (const auto& [field, value] : kSets)
      EXPECT_TRUE(sw::SceneLibrary::AddOverride("Manager", field, sw::Json::parse(value), &err))
          << err;
    watch.Attach();
    sw::World::Get().inputHook = [this] {
      for (const std::string& path : clicks_) {
        sw::Object* o = sw::World::Get().FindByPath(path);
        auto* b = o ? o->GetComponent<sw::Button>() : nullptr;
        if (b && o->activeInHierarchy()) b->Click();
      }
    };
    sw::World::Get().LoadSceneNow("GAMEPLAY");
  }
  ~Game() { sw::World::Get().inputHook = nullptr; }

  long long frame() const { return frame_; }

  // Plays `lines` from the next frame on, over `frames` frames (or, once the lines are played,
  // until `over` holds).
  void Play(const Lines& lines, int frames, bool (*over)() = nullptr) {
    std::string text;
    int span = 0;
    for (const auto& [at, line] : lines) {
      text += std::to_string(frame_ + 1 + at) + " " + line + "\n";
      span = std::max(span, at + 1);
    }
    script += text;
    std::string err;
    seaward::InputScript more;
    if (!seaward::ParseInputScript(text, "events", more, &err)) {
      watch.failure = "a line the script does not take: " + err;
      return;
    }
    for (auto& [at, events] : more.byFrame)
      for (auto& e : events) script_.byFrame[at].push_back(e);
    for (int i = 0; i < frames && watch.failure.empty(); ++i) {
      if (over && i >= span && over()) break;
      Step();
    }
  }

  // Plays frames with nothing new until `done` (at most `frames`); false if it never came.
  bool Until(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && watch.failure.empty(); ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // The state the rest of the walk tells apart.
  uint64_t Fingerprint() const {
    std::vector<int> key;
    Manager* m = Manager::current.get();
    const Player* p = Diver();
    const SceneLoader* loader = SceneLoader::current.get();
    const ExtInit* ext = ExtInit::Instance.get();
    key.insert(
        key.end(),
        {int(std::hash<std::string>()(sw::World::Get().activeScene()) & 0xffff),
         loader && loader->Leaving(), m && Active(m->GamePause), m && Active(m->GamepauseText),
         m && Active(m->continuePanel), m && Active(m->checkpoint), int(GameTime::pace()),
         GameTime::InSlowMotion(), GameTime::InRun(), ext && ext->m_gamepause, Player::GameReady,
         int(Player::state), Player::health, p && p->DiveEnded(), Distance::Value,
         PowerUp::remainningDuration > 0, in_.input.pointerHeld,
         p && std::fabs(p->object().position().y - Player::startingHeight) < 1e-3f});
    for (int s = 0; s < kStops; ++s) key.push_back(GameTime::Holds(Stop(s)));
    watch.Mix(key);
    uint64_t h = 1469598103934665603ull;
    for (int v : key) h = (h ^ uint64_t(uint32_t(v))) * 1099511628211ull;
    return h;
  }

 private:
  void Step() {
    ++frame_;
    seaward::ScriptFrame(script_, frame_, in_);
    int scripted = -1;
    for (const std::string& m : in_.moments)
      if (m.rfind("hearts ", 0) == 0) scripted = std::stoi(m.substr(7));
    const int before = Player::health;
    seaward::PlayFrame(in_, clicks_, false);
    watch.AfterFrame(before, scripted);
  }

  seaward::InputScript script_;
  seaward::FrameInput in_;
  std::vector<std::string> clicks_;
  long long frame_ = 0;
};

struct Start {
  const char* name;
  std::function<bool(Game&)> reach;  // plays the run to the state; false if it is not reached
};

bool Ready(Game& g) { return g.Until(StandingReady, 300); }

const std::vector<Start>& Starts() {
  static const std::vector<Start> starts = {
      {"ready", Ready},
      {"crouching",
       [](Game& g) {
         if (!Ready(g)) return false;
         g.Play({{0, "down 540 700"}}, 5);
         return Player::state == State::crouching;
       }},
      {"falling",
       [](Game& g) {
         if (!Ready(g)) return false;
         g.Play({{0, "down 540 700"}, {5, "up"}}, 6);
         return g.Until([] { return Player::state == State::falling; }, 120);
       }},
      {"slow motion",
       [](Game& g) {
         if (!Ready(g)) return false;
         g.Play({{0, "down 540 700"}, {5, "up"}}, 6);
         if (!g.Until([] { return Player::state == State::falling; }, 120)) return false;
         g.Play({{0, "touch powerup"}}, 2);
         return GameTime::InSlowMotion();
       }},
      {"continue offer",
       [](Game& g) {
         if (!Ready(g)) return false;
         g.Play({{0, "hearts 1"}, {0, "touch bird_small"}}, 1);
         return g.Until([] { return Active(Manager::current->continuePanel); }, 120);
       }},
      {"countdown",
       [](Game& g) {
         if (!Ready(g)) return false;
         g.Play({{0, "click Canvas/PauseButton"}, {2, "click Canvas/PausePanel/Window/Resume"}},
                10);
         return GameTime::Holds(Stop::Countdown);
       }},
      {"drop-in",
       [](Game& g) {
         g.Play({}, 8);
         return !Player::GameReady;
       }},
      {"checkpoint panel",
       [](Game& g) {
         if (!Ready(g)) return false;
         g.Play({{0, "touch World/Water"}}, 1);
         return g.Until([] { return Active(Manager::current->checkpoint); }, 120);
       }},
      {"game over",
       [](Game& g) {
         if (!Ready(g)) return false;
         g.Play({{0, "hearts 1"}, {0, "touch bird_small"}}, 1);
         if (!g.Until([] { return Active(Manager::current->continuePanel); }, 120)) return false;
         g.Play({{0, "click Canvas/ContinuePanel/Decline"}}, 1);
         return g.Until([] { return sw::World::Get().activeScene() == "GAMEOVER"; }, 300);
       }},
  };
  return starts;
}

constexpr int kDepth = 5;
constexpr int kWorkers = 6;  // processes walking at once

// What the walk's processes share: the states walked (with the events that were still to come
// from them), the free workers, the counts and the first failure.
struct Shared {
  static constexpr size_t kSlots = size_t(1) << 20;
  std::atomic<uint64_t> key[kSlots];
  std::atomic<int8_t> left[kSlots];  // the most events walked on from the state
  std::atomic<int> workers;
  std::atomic<long long> played, states;
  std::atomic<int> lock;
  int failedDepth;  // under `lock`: the shortest failing sequence, the first of its length
  int failedPath[kDepth];
  char failure[2048];
  char script[8192];  // the failing sequence's input script, from the run's first frame

  // True when the state is new, or now has more events to come than it was walked with.
  bool Walk(uint64_t fp, int eventsLeft) {
    if (fp == 0) fp = 1;
    for (size_t i = fp & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
      uint64_t k = key[i].load();
      if (k == 0 && key[i].compare_exchange_strong(k, fp)) {
        states.fetch_add(1);
        k = fp;
      }
      if (k != fp) continue;
      int8_t was = left[i].load();
      while (was < eventsLeft)
        if (left[i].compare_exchange_weak(was, int8_t(eventsLeft))) return true;
      return false;
    }
  }

  void Failed(const std::vector<int>& path, const std::string& why, const std::string& lines) {
    int unlocked = 0;
    while (!lock.compare_exchange_weak(unlocked, 1)) unlocked = 0;
    const bool first = failedDepth == 0 || int(path.size()) < failedDepth ||
                       (int(path.size()) == failedDepth &&
                        std::lexicographical_compare(path.begin(), path.end(), failedPath,
                                                     failedPath + failedDepth));
    if (first) {
      failedDepth = int(path.size());
      std::copy(path.begin(), path.end(), failedPath);
      std::snprintf(failure, sizeof failure, "%s", why.c_str());
      std::snprintf(script, sizeof script, "%s", lines.c_str());
    }
    lock.store(0);
  }
  // Once a sequence has failed, only shorter ones are still looked for.
  bool Enough(size_t length) {
    int unlocked = 0;
    while (!lock.compare_exchange_weak(unlocked, 1)) unlocked = 0;
    const bool enough = failedDepth != 0 && int(length) >= failedDepth;
    lock.store(0);
    return enough;
  }
};

// Walks every sequence that goes on from `path` (the game is at its end), each event played in
// a copy of this process, which goes on to walk from there.
void Explore(Game& g, std::vector<int>& path, Shared& shared) {
  std::vector<pid_t> aside;  // children walking beside this process, on free workers
  for (int e = 0; e < int(Events().size()) && !shared.Enough(path.size() + 1); ++e) {
    int free = shared.workers.load();
    const bool beside = free > 0 && shared.workers.compare_exchange_strong(free, free - 1);
    const pid_t pid = fork();
    if (pid == 0) {
      const Event& ev = Events()[size_t(e)];
      path.push_back(e);
      g.Play(ev.lines, ev.frames, ev.over);
      shared.played.fetch_add(1);
      if (!g.watch.failure.empty()) {
        shared.Failed(path, g.watch.failure, g.script);
      } else {
        const int left = kDepth - int(path.size());
        if (left > 0 && shared.Walk(g.Fingerprint(), left)) Explore(g, path, shared);
      }
      if (beside) shared.workers.fetch_add(1);
      _exit(0);
    }
    if (pid < 0) {
      if (beside) shared.workers.fetch_add(1);
      shared.Failed(path, "fork failed", "");
      break;
    }
    if (beside) {
      aside.push_back(pid);
    } else {
      int status = 0;
      waitpid(pid, &status, 0);
    }
  }
  for (pid_t pid : aside) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

// The failing sequence and the input script that plays it again.
std::string Report(const Start& start, const Shared& shared) {
  std::ostringstream r;
  r << "from " << start.name << ", the events";
  for (int i = 0; i < shared.failedDepth; ++i)
    r << " [" << Events()[size_t(shared.failedPath[i])].name << "]";
  r << ": " << shared.failure << "\nreplay it with:\n  seaward --headless --scene GAMEPLAY";
  for (const auto& [field, value] : kSets) r << " --set Manager." << field << "=" << value;
  r << " --trace-frames --trace - --input run.txt\nrun.txt:\n" << shared.script;
  return r.str();
}

TEST(RunStates, EverySequenceOfUpToFiveEventsFromEveryStateKeepsTheRunWhole) {
  const auto t0 = std::chrono::steady_clock::now();
  void* memory =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = new (memory) Shared();
  long long played = 0, states = 0;
  for (const Start& start : Starts()) {
    Game g;
    ASSERT_TRUE(start.reach(g)) << "the run never reached " << start.name;
    ASSERT_TRUE(g.watch.failure.empty()) << start.name << ": " << g.watch.failure;
    // Each start walks afresh: what a state leads to depends on what came before it.
    std::memset(static_cast<void*>(shared), 0, sizeof(Shared));
    shared->workers = kWorkers - 1;
    shared->Walk(g.Fingerprint(), kDepth);
    std::vector<int> path;
    Explore(g, path, *shared);
    played += shared->played;
    states += shared->states;
    if (shared->failedDepth) ADD_FAILURE() << Report(start, *shared);
  }
  munmap(memory, sizeof(Shared));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Every sequence of up to five of the events from each start: played, or shared with a state
  // walked with as many events still to come.
  long long sequences = 0;
  for (long long k = 1, p = 16; k <= kDepth; ++k, p *= 16) sequences += p;
  sequences *= long(Starts().size());
  std::printf(
      "walked %zu start states, %lld sequences: %lld states told apart, %lld events "
      "played, %.1f s\n",
      Starts().size(), sequences, states, played, seconds);
}

}  // namespace
}  // namespace game
