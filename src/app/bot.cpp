#include "bot.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <thread>

#include "options.h"
#include "platform/builtin/components.h"
#include "platform/device/input.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/scene/scene_loader.h"
#include "platform/time/time.h"
#include "run/enemy.h"
#include "run/falling_antagonist.h"
#include "run/height_readouts.h"
#include "run/manager.h"
#include "run/player.h"
#include "run/save_keys.h"
#include "setup.h"

namespace seaward {

namespace {

using OJson = nlohmann::ordered_json;
constexpr double kStep = 1.0 / 60.0;

// ---- what a person sees ----

struct Seen {
  const void* id = nullptr;  // the same thing from frame to frame
  std::string kind;          // "bird_medium", "bird_big", "bird_small", "bomb", "diving_bird"
  sw::Vec2 pos;              // world units
};

struct View {
  sw::Vec2 character;
  sw::Vec2 camera;
  float halfWidth = 0, halfHeight = 0;  // of the visible world
  std::vector<Seen> hazards;
};

std::string BirdKind(game::BirdType t) {
  switch (t) {
    case game::BirdType::Big:
      return "bird_big";
    case game::BirdType::Small:
      return "bird_small";
    default:
      return "bird_medium";
  }
}

// What is on screen; `everything` takes the hazards off screen too (for telling, after a hit,
// what it was: never for playing).
View Look(bool everything = false) {
  View v;
  sw::Camera* cam = sw::Camera::main();
  if (cam) {
    const sw::Vec3 c = cam->object().position();
    v.camera = {c.x, c.y};
    v.halfHeight = cam->halfHeight();
    v.halfWidth = cam->halfHeight() * cam->aspect();
  }
  if (game::Player::current) {
    const sw::Vec3 p = game::Player::current->object().position();
    v.character = {p.x, p.y};
  }
  auto visible = [&v, everything](sw::Vec3 p) {
    return everything || (std::fabs(p.x - v.camera.x) <= v.halfWidth + 0.5f &&
                          std::fabs(p.y - v.camera.y) <= v.halfHeight + 0.5f);
  };
  sw::World& w = sw::World::Get();
  for (game::Enemy* e : w.FindObjectsOfType<game::Enemy>()) {
    const sw::Vec3 p = e->object().position();
    if (visible(p)) v.hazards.push_back({e, BirdKind(e->flight.type), {p.x, p.y}});
  }
  for (game::FallingAntagonist* f : w.FindObjectsOfType<game::FallingAntagonist>()) {
    const sw::Vec3 p = f->object().position();
    if (visible(p))
      v.hazards.push_back(
          {f, f->type == game::FallerType::Bomb ? "bomb" : "diving_bird", {p.x, p.y}});
  }
  return v;
}

// The player's own dice: the bot never draws from the game's random source.
class Dice {
 public:
  explicit Dice(unsigned long long seed)
      : s_(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int Between(int lo, int hi) { return lo + int(Next() % uint64_t(hi - lo + 1)); }

 private:
  uint64_t s_;
};

// ---- the players ----

// A point on the screen, as fractions of its width and height.
sw::Vec2 OnScreen(float across, float up) {
  return {float(sw::Screen::width()) * across, float(sw::Screen::height()) * up};
}

// Both players stand until the character has stood still a moment, hold, let go, and try again
// when the character did not leave. The skilled one then steers round what it sees coming.
class BotPlayer {
 public:
  BotPlayer(bool skilled, unsigned long long seed) : skilled_(skilled), dice_(seed) {}

  sw::InputFrame Decide(const View& v) {
    sw::InputFrame in;
    in.pointerPos = pointer_;
    Track(v);
    if (airborne_) {
      if (skilled_) Steer(v, in);
      Release(in);
      return in;
    }
    // On the ladder top.
    if (holding_ > 0) {
      in.pointerHeld = true;
      if (--holding_ == 0) {
        in.pointerHeld = false;
        in.pointerReleased = true;
        watchFrom_ = v.character.y;
        watching_ = 30;
      }
      return in;
    }
    if (watching_ > 0) {
      if (v.character.y > watchFrom_ + 0.2f) {
        airborne_ = true;
        watching_ = 0;
      } else if (--watching_ == 0) {
        still_ = 0;  // it did not go: try again
      }
      return in;
    }
    if (still_ >= waitFrames_) {
      pointer_ = OnScreen(0.5f, 0.45f);
      in.pointerPos = pointer_;
      in.pointerPressed = in.pointerHeld = true;
      holding_ = dice_.Between(8, 18);
      waitFrames_ = dice_.Between(skilled_ ? 12 : 20, skilled_ ? 24 : 60);
    }
    return in;
  }

 private:
  void Track(const View& v) {
    const sw::Vec2 d{v.character.x - last_.x, v.character.y - last_.y};
    still_ = std::fabs(d.x) < 1e-4f && std::fabs(d.y) < 1e-4f ? still_ + 1 : 0;
    // Back on the ladder top after a dive: the character jumps there or stands still on it.
    if (airborne_ && (std::fabs(d.y) > 3.0f || still_ > 10)) airborne_ = false;
    const sw::Vec2 was = velocity_;
    velocity_ = {d.x / float(kStep), d.y / float(kStep)};
    if (airborne_ && velocity_.y < 0) {
      maxFall_ = std::max(maxFall_, -velocity_.y);
      fall_ = std::min(0.0f, std::min(fall_, (velocity_.y - was.y) / float(kStep)));
    }
    // What is on screen now, and how fast it moves (still on the frame it comes into view).
    std::map<const void*, sw::Vec2> now;
    hazardVel_.clear();
    for (const Seen& s : v.hazards) {
      auto it = hazardsLast_.find(s.id);
      hazardVel_[s.id] = it == hazardsLast_.end()
                             ? sw::Vec2{0, 0}
                             : sw::Vec2{(s.pos.x - it->second.x) / float(kStep),
                                        (s.pos.y - it->second.y) / float(kStep)};
      now[s.id] = s.pos;
    }
    hazardsLast_.swap(now);
    // How fast a tap sends the character sideways, learnt from the taps so far (a jump back to
    // the ladder top is no steering).
    if (airborne_ && lastTapSide_ != 0 && std::fabs(velocity_.x) > 0.5f &&
        std::fabs(velocity_.x) < 40 && std::fabs(d.y) < 1)
      lateral_ = std::fabs(velocity_.x);
    last_ = v.character;
  }

  void Release(sw::InputFrame& in) {
    if (tapUp_) {
      in.pointerReleased = true;
      tapUp_ = false;
    }
  }

  // The smallest gap, over the next moments, between the character and everything it sees when
  // it steers by `plan` (one choice a beat: 0 keep going, -1 left, +1 right), in units of the
  // room a hit needs: below 1 is a hit.
  static constexpr int kBeats = 4;
  static constexpr float kBeat = 0.15f;
  float Gap(const View& v, const int (&plan)[kBeats]) const {
    float worst = 1e9f;
    const float border = v.halfWidth - 0.5f;
    float x = v.character.x, y = v.character.y, vx = velocity_.x, vy = velocity_.y;
    const float dt = 1.0f / 30.0f;
    for (int beat = 0; beat < kBeats; ++beat) {
      if (plan[beat]) vx = lateral_ * float(plan[beat]);
      for (float t = 0; t < kBeat; t += dt) {
        const float at = float(beat) * kBeat + t;
        for (const Seen& s : v.hazards) {
          auto it = hazardVel_.find(s.id);
          const sw::Vec2 hv = it == hazardVel_.end() ? sw::Vec2{0, 0} : it->second;
          const float hx = s.pos.x + hv.x * at, hy = s.pos.y + hv.y * at;
          const float g = std::max(std::fabs(hx - x) / 1.3f, std::fabs(hy - y) / 1.0f);
          worst = std::min(worst, g + at * 0.3f);  // what is nearer in time counts more
        }
        x = std::clamp(x + vx * dt, -border, border);
        vy = std::max(vy + fall_ * dt, -maxFall_);
        y += vy * dt;
      }
    }
    return worst;
  }

  void Steer(const View& v, sw::InputFrame& in) {
    if (tapUp_ || sinceTap_++ < 3 || v.hazards.empty()) return;
    float best = -1;
    int first = 0;
    int plan[kBeats];
    for (int code = 0; code < 81; ++code) {
      int c = code, taps = 0;
      for (int& p : plan) {
        p = c % 3 - 1;
        c /= 3;
        taps += p != 0;
      }
      const float g = Gap(v, plan) - 0.02f * float(taps);
      if (g > best) best = g, first = plan[0];
    }
    const float now = velocity_.x;
    if (first == 0 || now * float(first) > 0.5f) return;  // already going that way
    pointer_ = OnScreen(first < 0 ? 0.25f : 0.75f, 0.45f);
    in.pointerPos = pointer_;
    in.pointerPressed = in.pointerHeld = true;
    tapUp_ = true;
    lastTapSide_ = first;
    sinceTap_ = 0;
  }

  bool skilled_;
  Dice dice_;
  sw::Vec2 pointer_{540, 860};
  sw::Vec2 last_, velocity_;
  int still_ = 0, waitFrames_ = 30, holding_ = 0, watching_ = 0, sinceTap_ = 0, lastTapSide_ = 0;
  float watchFrom_ = 0, lateral_ = 6;
  float fall_ = 0, maxFall_ = 10;  // what the fall has looked like so far
  bool airborne_ = false, tapUp_ = false;
  std::map<const void*, sw::Vec2> hazardsLast_, hazardVel_;  // of the hazards on screen
};

// ---- one run ----

// The tier where the character is, as the run's own manager counts it (its editor values, with
// any --set).
int TierAt(float y) {
  const game::Manager* m = game::Manager::current.get();
  return m ? m->TierOf(game::Manager::DistanceAt(y)) : -1;
}

bool ParseCount(const std::string& s, long long lo, long long hi, long long& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtoll(s.c_str(), &end, 10);
  return !s.empty() && !errno && !*end && v >= lo && v <= hi;
}

}  // namespace

bool ParseBotOptions(const std::vector<std::string>& args, BotOptions& o, std::string* err) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    static const char* const kKnown[] = {"--policy", "--runs", "--seed",  "--jobs",
                                         "--frames", "--set",  "--daily", "--screen"};
    if (std::find(std::begin(kKnown), std::end(kKnown), a) == std::end(kKnown))
      return *err = "unknown bot option " + a, false;
    if (i + 1 >= args.size()) return *err = a + " needs a value", false;
    const std::string& v = args[++i];
    long long n = 0;
    if (a == "--policy") {
      if (v != "novice" && v != "skilled")
        return *err = "bad --policy " + v + " (novice or skilled)", false;
      o.policy = v;
    } else if (a == "--runs") {
      if (!ParseCount(v, 1, 1000000, n)) return *err = "bad --runs " + v, false;
      o.runs = int(n);
    } else if (a == "--seed") {
      if (!ParseCount(v, 0, 0x7fffffffffffffffLL, n)) return *err = "bad --seed " + v, false;
      o.seed = (unsigned long long)n;
    } else if (a == "--jobs") {
      if (!ParseCount(v, 1, 1024, n)) return *err = "bad --jobs " + v, false;
      o.jobs = int(n);
    } else if (a == "--frames") {
      if (!ParseCount(v, 1, 100000000, n)) return *err = "bad --frames " + v, false;
      o.frameBudget = n;
    } else if (a == "--set") {
      if (v.find('=') == std::string::npos || v.find('.') > v.find('='))
        return *err = "bad --set " + v + " (expected Comp.field=VALUE)", false;
      o.sets.push_back(v);
    } else if (a == "--daily") {
      if (!IsDay(v)) return *err = "bad --daily " + v + " (expected YYYY-MM-DD)", false;
      o.daily = v;
    } else if (a == "--screen") {
      const size_t x = v.find('x');
      long long w = 0, h = 0;
      if (x == std::string::npos || !ParseCount(v.substr(0, x), 16, 16384, w) ||
          !ParseCount(v.substr(x + 1), 16, 16384, h))
        return *err = "bad --screen " + v + " (expected WxH)", false;
      o.screenWidth = int(w);
      o.screenHeight = int(h);
    } else {
      return *err = "unknown bot option " + a, false;
    }
  }
  return true;
}

int BotWorkers(const BotOptions& o) {
  const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, std::min({o.jobs > 0 ? o.jobs : cores, cores, o.runs}));
}

bool PlayBotRun(const BotOptions& bo, unsigned long long seed, const std::string& exe,
                std::string* line, std::string* error) {
  Options o;
  o.headless = true;
  o.scene = "GAMEPLAY";
  o.seed = seed;
  o.sets = bo.sets;
  o.storeInMemory = true;
  o.lang = "en";
  o.daily = bo.daily;
  o.screenWidth = bo.screenWidth;
  o.screenHeight = bo.screenHeight;
  if (!SetUpEngine(o, exe, error)) return false;
  std::vector<sw::Object*> roots;
  if (!sw::SceneLibrary::Build(o.scene, roots, error)) {
    sw::World::Get().DiscardBuilt(roots);
    return false;
  }
  sw::World::Get().DiscardBuilt(roots);
  sw::World::Get().LoadSceneNow(o.scene);

  using game::Player;
  struct Dive {
    long long start = 0, frames = 0;
    int height = 0;
    std::string end;  // "splash" or what hit the character
    int tier = -1;
    sw::Vec2 at;  // where it ended, world units
  };
  std::vector<Dive> dives;
  // Every heart lost, by tier and cause (a heart lost on the ladder top has no dive of its own).
  std::map<int, std::map<std::string, int>> lostByTier;
  long long frame = 0;
  View view, before;
  const auto onJump = Player::OnJump.Attach([&] {
    dives.push_back(Dive{frame, 0, game::Distance::Value, "", -1, {}});
  });
  auto endDive = [&](const std::string& how, int tier) {
    if (dives.empty() || !dives.back().end.empty()) return;
    dives.back().frames = frame - dives.back().start;
    dives.back().end = how;
    dives.back().tier = tier;
    dives.back().at = before.character;
  };
  const auto onSplash =
      Player::OnSplash.Attach([&] { endDive("splash", TierAt(before.character.y)); });
  const auto onDie = Player::OnDie.Attach([&] {
    // The character is back on the ladder top already: what hit it is the nearest thing to where
    // it was on the frame before (a bomb may come in from off screen on the frame it hits).
    std::string cause = "unknown";
    float best = 1e9f;
    std::vector<Seen> near = before.hazards;
    for (const Seen& s : Look(true).hazards) near.push_back(s);
    for (const Seen& s : near) {
      const float d = std::hypot(s.pos.x - before.character.x, s.pos.y - before.character.y);
      if (d < best) best = d, cause = s.kind;
    }
    const int tier = TierAt(before.character.y);
    ++lostByTier[tier][cause];
    endDive(cause, tier);
  });

  BotPlayer player(bo.policy == "skilled", seed);
  std::string ended = "frame budget";
  for (frame = 1; frame <= bo.frameBudget; ++frame) {
    before = view;
    view = Look();
    const sw::InputFrame in = player.Decide(view);
    sw::World::Get().Frame(kStep, in);
    if (sw::World::Get().activeScene() == "GAMEOVER") {
      ended = "game over";
      break;
    }
    const game::Manager* m = game::Manager::current.get();
    if (m && m->continuePanel && m->continuePanel->activeInHierarchy()) {
      ended = "continue offered";
      break;
    }
  }
  if (frame > bo.frameBudget) frame = bo.frameBudget;

  OJson j;
  j["seed"] = seed;
  if (!bo.daily.empty()) j["daily"] = bo.daily;
  j["policy"] = bo.policy;
  j["dives"] = dives.size();
  j["splashes"] =
      std::count_if(dives.begin(), dives.end(), [](const Dive& d) { return d.end == "splash"; });
  j["height"] = std::max(0, game::Distance::Value);
  OJson hl = OJson::object();
  for (const char* k : {"bird_medium", "bird_big", "bird_small", "bomb", "diving_bird", "unknown"})
    hl[k] = 0;
  OJson byTier = OJson::object();
  for (const auto& [tier, causes] : lostByTier) {
    OJson c = OJson::object();
    for (const auto& [k, n] : causes) {
      c[k] = n;
      hl[k] = hl[k].get<int>() + n;
    }
    byTier[std::to_string(tier)] = c;
  }
  j["hearts_lost"] = hl;
  j["hearts_lost_by_tier"] = byTier;
  j["diamonds"] = sw::Prefs::GetInt(game::save::kGatherDiamonds);
  j["frames"] = frame;
  j["seconds"] = std::round(double(frame) * kStep * 100) / 100;
  j["ended"] = ended;
  OJson log = OJson::array();
  for (const Dive& d : dives)
    log.push_back({{"height", d.height},
                   {"frames", d.frames},
                   {"end", d.end.empty() ? "none" : d.end},
                   {"tier", d.tier},
                   {"at", {std::round(d.at.x * 100) / 100, std::round(d.at.y * 100) / 100}}});
  j["dive_log"] = log;
  *line = j.dump();
  Player::OnJump.Detach(onJump);
  Player::OnSplash.Detach(onSplash);
  Player::OnDie.Detach(onDie);
  sw::World::Get().Reset();
  return true;
}

int RunBot(const std::vector<std::string>& args, const std::string& exe, std::ostream& out,
           std::ostream& err) {
  BotOptions o;
  std::string e;
  if (!ParseBotOptions(args, o, &e)) {
    err << "seaward bot: " << e << "\n"
        << "usage: seaward bot [--policy novice|skilled] [--runs N] [--seed S] [--jobs J]\n"
           "                   [--set Comp.field=V] [--frames BUDGET] [--daily YYYY-MM-DD]\n"
           "                   [--screen WxH]\n";
    return 2;
  }
  const int jobs = BotWorkers(o);

  // Runs are independent programs: each worker is a process of its own, since the game's
  // statics are the program's. Lines come out in seed order.
  std::vector<std::string> lines(size_t(o.runs));
  std::vector<bool> have(size_t(o.runs), false);
  size_t printed = 0;
  auto flush = [&] {
    while (printed < lines.size() && have[printed]) out << lines[printed++] << "\n";
    out.flush();
  };
  if (jobs == 1) {
    for (int i = 0; i < o.runs; ++i) {
      if (!PlayBotRun(o, o.seed + i, exe, &lines[size_t(i)], &e)) {
        err << "seaward bot: " << e << "\n";
        return 2;
      }
      have[size_t(i)] = true;
      flush();
    }
    return 0;
  }

  struct Worker {
    pid_t pid;
    int fd;
    std::string buffer;
  };
  std::vector<Worker> workers;
  out.flush();
  err.flush();
  for (int w = 0; w < jobs; ++w) {
    int p[2];
    if (pipe(p) != 0) return err << "seaward bot: no pipe for a worker\n", 1;
    const pid_t pid = fork();
    if (pid < 0) return err << "seaward bot: cannot start a worker\n", 1;
    if (pid == 0) {
      close(p[0]);
      for (int i = w; i < o.runs; i += jobs) {
        std::string line, why;
        if (!PlayBotRun(o, o.seed + i, exe, &line, &why)) {
          std::fprintf(stderr, "seaward bot: %s\n", why.c_str());
          _exit(2);
        }
        line = std::to_string(i) + " " + line + "\n";
        for (size_t done = 0; done < line.size();) {
          const ssize_t n = write(p[1], line.data() + done, line.size() - done);
          if (n <= 0) _exit(1);
          done += size_t(n);
        }
      }
      close(p[1]);
      _exit(0);
    }
    close(p[1]);
    workers.push_back({pid, p[0], ""});
  }
  int status = 0;
  std::vector<pollfd> fds;
  for (const Worker& w : workers) fds.push_back({w.fd, POLLIN, 0});
  for (size_t open = workers.size(); open > 0;) {
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      const ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
        continue;
      }
      Worker& w = workers[k];
      w.buffer.append(buf, size_t(n));
      for (size_t nl; (nl = w.buffer.find('\n')) != std::string::npos;) {
        const std::string l = w.buffer.substr(0, nl);
        w.buffer.erase(0, nl + 1);
        const size_t sp = l.find(' ');
        const size_t i = size_t(std::strtoull(l.c_str(), nullptr, 10));
        if (sp == std::string::npos || i >= lines.size()) continue;
        lines[i] = l.substr(sp + 1);
        have[i] = true;
      }
      flush();
    }
  }
  for (const Worker& w : workers) {
    int raw = 0;
    waitpid(w.pid, &raw, 0);
    const int code = WIFEXITED(raw) ? WEXITSTATUS(raw) : 1;
    if (code != 0) status = std::max(status, code);
  }
  return status;
}

}  // namespace seaward
