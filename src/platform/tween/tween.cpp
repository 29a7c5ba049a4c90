#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/base/fmath.h"

namespace sw {
namespace detail {

enum class Kind { Value, Rotate, Shake };

// Every kind of target is handled as up to four float channels, so one update path serves floats,
// vectors and colours and the per-frame work is a curve evaluation and one setter call.
struct TweenState {
  Kind kind = Kind::Value;
  int channels = 1;
  std::function<void(float*)> get;
  std::function<void(const float*)> set;
  // A float tween's own getter and setter, called straight (it is the common kind: fades).
  std::function<float()> get1;
  std::function<void(float)> set1;
  float endGiven[4] = {};
  float start[4] = {};
  float end[4] = {};
  float change[4] = {};

  double duration = 0;
  double delay = 0;
  double delayElapsed = 0;
  double cycleTime = 0;  // seconds into the current cycle
  int64_t cycle = 0;     // index of the current cycle

  int ease = ease::kDefault;
  float overshoot = ease::kDefaultOvershoot;
  float period = 0;
  int loops = 1;  // -1: for ever
  LoopType loopType = LoopType::Restart;

  bool alive = true;
  bool started = false;
  bool playing = true;
  bool complete = false;
  bool keepAtEnd = false;
  bool ignoreTimeScale = false;
  bool relative = false;
  bool hasLink = false;
  std::weak_ptr<void> link;
  std::function<void()> onComplete;

  // Shake only: the offsets it passes through, built when it starts.
  float strength = 0;
  int vibrato = 0;
  float randomness = 0;
  bool fadeOut = false;
  std::function<float(float, float)> random;
  std::vector<Vec2> path;
};

}  // namespace detail

namespace {

using detail::Kind;
using detail::TweenState;

constexpr int kMaxShakePoints = 4096;

bool Live(TweenState& s) {
  if (!s.alive) return false;
  if (s.hasLink && s.link.expired()) s.alive = false;
  return s.alive;
}

float Wrap180(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

float Random(TweenState& s, float lo, float hi) {
  if (!s.random) return (lo + hi) * 0.5f;
  float v = s.random(lo, hi);
  if (!(v >= lo)) return lo;  // also NaN
  return v > hi ? hi : v;
}

void BuildShakePath(TweenState& s) {
  double wanted = static_cast<double>(s.vibrato) * s.duration;
  int n = static_cast<int>(std::lround(std::clamp(wanted, 1.0, double{kMaxShakePoints})));
  float spread = Clamp(s.randomness, 0.0f, 180.0f);
  float strength = std::fabs(s.strength);
  s.path.resize(n);
  float angle = Random(s, 0, 360);
  for (int i = 0; i < n; ++i) {
    // Each offset swings to the far side of the previous one, so even randomness 0 vibrates.
    if (i > 0) angle = std::fmod(angle + 180 + Random(s, -spread, spread), 360.0f);
    float length = s.fadeOut ? strength * (1 - static_cast<float>(i + 1) / (n + 1)) : strength;
    float rad = angle * kDeg2Rad;
    s.path[i] = {fm::Cos(rad) * length, fm::Sin(rad) * length};
  }
}

void Start(TweenState& s) {
  s.started = true;  // first, so a getter that completes this tween cannot start it twice
  float cur[4] = {};
  if (s.get1)
    cur[0] = s.get1();
  else
    s.get(cur);
  std::memcpy(s.start, cur, sizeof cur);
  for (int i = 0; i < s.channels; ++i) {
    if (s.kind == Kind::Shake) {
      s.end[i] = s.start[i];
      s.change[i] = 0;
    } else if (s.relative) {
      s.change[i] = s.endGiven[i];
      s.end[i] = s.start[i] + s.endGiven[i];
    } else if (s.kind == Kind::Rotate) {
      s.change[i] = Wrap180(s.endGiven[i] - s.start[i]);
      s.end[i] = s.endGiven[i];
    } else {
      s.change[i] = s.endGiven[i] - s.start[i];
      s.end[i] = s.endGiven[i];
    }
  }
  if (s.kind == Kind::Shake) BuildShakePath(s);
}

void ShakeOffset(const TweenState& s, float f, float out[4]) {
  if (!(f > 0) || f >= 1 || s.path.empty()) return;
  int n = static_cast<int>(s.path.size());
  float pos = f * (n + 1);
  int seg = std::min(static_cast<int>(pos), n);
  float frac = pos - seg;
  Vec2 a = seg == 0 ? Vec2{} : s.path[seg - 1];
  Vec2 b = seg == n ? Vec2{} : s.path[seg];
  Vec2 off = a + (b - a) * frac;
  out[0] += off.x;
  out[1] += off.y;
}

void Apply(TweenState& s) {
  bool backwards = s.loopType == LoopType::PingPong && (s.cycle & 1) != 0;
  float f;
  if (s.duration <= 0) {
    f = backwards ? 0.0f : 1.0f;
  } else {
    double t = backwards ? s.duration - s.cycleTime : s.cycleTime;
    f = Evaluate(s.ease, static_cast<float>(t), static_cast<float>(s.duration), s.overshoot,
                 s.period);
  }
  float out[4] = {};
  if (s.kind == Kind::Shake) {
    std::memcpy(out, s.start, sizeof out);
    ShakeOffset(s, f, out);
  } else {
    float k = s.loopType == LoopType::Incremental ? static_cast<float>(s.cycle) : 0.0f;
    // At f == 1 the stored end is used so the tween lands exactly on the value it was given.
    for (int i = 0; i < s.channels; ++i)
      out[i] = f == 1 ? s.end[i] + s.change[i] * k : s.start[i] + s.change[i] * (k + f);
  }
  if (s.set1)
    s.set1(out[0]);
  else
    s.set(out);
}

// Returns true when the last cycle has just ended.
bool AdvanceTime(TweenState& s, double dt) {
  if (s.duration <= 0) {
    if (s.loops < 0) return false;
    s.cycle = s.loops - 1;
    s.cycleTime = 0;
    return true;
  }
  s.cycleTime += dt;
  if (s.cycleTime < s.duration) return false;
  // Whole cycles passed in one step are skipped arithmetically: a long hitch costs nothing.
  double passed = std::floor(s.cycleTime / s.duration);
  if (s.loops > 0 && static_cast<double>(s.cycle) + passed >= s.loops) {
    s.cycle = s.loops - 1;
    s.cycleTime = s.duration;
    return true;
  }
  s.cycle += static_cast<int64_t>(std::min(passed, 1e15));
  // Only an endless tween gets here; keep the parity a ping-pong needs and stay far from overflow.
  if (s.cycle > (int64_t{1} << 60)) s.cycle = (int64_t{1} << 40) + (s.cycle & 1);
  s.cycleTime = std::fmod(s.cycleTime, s.duration);
  return false;
}

void Finish(TweenState& s) {
  // Moved out first: the callback may kill or re-configure this very tween.
  std::function<void()> fn = std::move(s.onComplete);
  s.onComplete = nullptr;
  if (fn) fn();
  if (Live(s) && !s.keepAtEnd) s.alive = false;
}

void CompleteNow(TweenState& s) {
  if (!Live(s) || s.complete || s.loops < 0) return;
  if (!s.started) {
    Start(s);
    if (!Live(s) || s.complete) return;
  }
  s.complete = true;
  s.cycle = s.loops - 1;
  s.cycleTime = s.duration;
  Apply(s);
  if (Live(s)) Finish(s);
}

void Step(TweenState& s, float scaledDt, float unscaledDt) {
  if (!Live(s) || !s.playing || s.complete) return;
  // On game time while it stands still (the frame passed, game time did not): not even a
  // start, a delay's end or a tween of no length completes.
  if (!s.ignoreTimeScale && !(scaledDt > 0) && unscaledDt > 0) return;
  double dt = s.ignoreTimeScale ? unscaledDt : scaledDt;
  if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
  if (!s.started) {
    if (s.delayElapsed < s.delay) {
      s.delayElapsed += dt;
      if (s.delayElapsed < s.delay) return;
      dt = s.delayElapsed - s.delay;  // what is left of this frame after the delay
    }
    Start(s);
    if (!Live(s) || s.complete || !s.playing) return;
  } else if (dt == 0) {
    return;  // nothing moved, and rewriting the same value would fight other writers
  }
  bool finished = AdvanceTime(s, dt);
  if (finished) s.complete = true;  // before the setter, so a re-entrant Complete() is a no-op
  Apply(s);
  if (finished && Live(s)) Finish(s);
}

std::shared_ptr<TweenState> NewState(Kind kind, int channels, float duration) {
  auto s = std::make_shared<TweenState>();
  s->kind = kind;
  s->channels = channels;
  s->duration = duration > 0 ? duration : 0;  // NaN too
  return s;
}

}  // namespace

// --- Tween handle ---

namespace {
// Null when the handle is empty or its tween is dead.
std::shared_ptr<TweenState> Lock(const std::weak_ptr<TweenState>& handle) {
  std::shared_ptr<TweenState> s = handle.lock();
  if (s && !Live(*s)) s.reset();
  return s;
}
}  // namespace

TweenState* Tween::Peek() const {
  if (!state_ || s_.expired() || !Live(*state_)) return nullptr;
  return state_;
}

Tween& Tween::Ease(int easeCode, float overshootOrAmplitude, float period) {
  TweenState* s = Peek();
  if (!s) return *this;
  s->ease = easeCode;
  s->overshoot = overshootOrAmplitude;
  s->period = period;
  return *this;
}

Tween& Tween::Delay(float seconds) {
  TweenState* s = Peek();
  if (!s) return *this;
  if (!s->started) s->delay = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::Loop(int loops, LoopType type) {
  TweenState* s = Peek();
  if (!s) return *this;
  s->loops = loops == -1 ? -1 : std::max(loops, 1);
  s->loopType =
      (s->kind == Kind::Shake && type == LoopType::Incremental) ? LoopType::Restart : type;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  auto s = Lock(s_);  // the callback it replaces may own what ends the tween
  if (!s) return *this;
  s->onComplete = std::move(fn);
  return *this;
}

Tween& Tween::KeepAtEnd(bool keep) {
  TweenState* s = Peek();
  if (!s) return *this;
  s->keepAtEnd = keep;
  return *this;
}

Tween& Tween::RealTime(bool realTime) {
  TweenState* s = Peek();
  if (!s) return *this;
  s->ignoreTimeScale = realTime;
  return *this;
}

Tween& Tween::LiveWith(std::weak_ptr<void> lifetime) {
  TweenState* s = Peek();
  if (!s) return *this;
  s->link = std::move(lifetime);
  s->hasLink = true;
  return *this;
}

Tween& Tween::Relative(bool relative) {
  TweenState* s = Peek();
  if (!s) return *this;
  if (!s->started) s->relative = relative;
  return *this;
}

void Tween::Pause() {
  TweenState* s = Peek();
  if (!s) return;
  s->playing = false;
}

void Tween::Play() {
  TweenState* s = Peek();
  if (!s) return;
  s->playing = true;
}

bool Tween::IsPlaying() const {
  TweenState* s = Peek();
  if (!s) return false;
  return s->playing && !s->complete;
}

void Tween::Kill(bool complete) {
  if (!complete) {
    if (TweenState* s = Peek()) s->alive = false;
    return;
  }
  auto s = Lock(s_);  // completing runs its callbacks
  if (!s) return;
  CompleteNow(*s);
  s->alive = false;
}

void Tween::Complete() {
  auto s = Lock(s_);
  if (!s) return;
  CompleteNow(*s);
}

bool Tween::IsActive() const { return Peek() != nullptr; }

bool Tween::IsComplete() const {
  TweenState* s = Peek();
  if (!s) return false;
  return s->complete;
}

float Tween::Elapsed() const {
  TweenState* s = Peek();
  if (!s) return 0.0f;
  return static_cast<float>(s->cycleTime);
}

int Tween::CompletedLoops() const {
  TweenState* s = Peek();
  if (!s) return 0;
  if (s->complete) return s->loops < 0 ? 0 : s->loops;
  return static_cast<int>(std::min<int64_t>(s->cycle, INT32_MAX));
}

// --- Engine ---

TweenEngine::TweenEngine() = default;
TweenEngine::~TweenEngine() = default;

Tween TweenEngine::Add(std::shared_ptr<TweenState> s) {
  Tween handle{s, s.get()};
  (updating_ ? pending_ : tweens_).push_back(std::move(s));
  return handle;
}

Tween TweenEngine::To(std::function<float()> get, std::function<void(float)> set, float end,
                      float duration) {
  if (!get || !set) return {};
  auto s = NewState(Kind::Value, 1, duration);
  s->get1 = std::move(get);
  s->set1 = std::move(set);
  s->endGiven[0] = end;
  return Add(std::move(s));
}

Tween TweenEngine::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end,
                      float duration) {
  if (!get || !set) return {};
  auto s = NewState(Kind::Value, 2, duration);
  s->get = [g = std::move(get)](float* o) {
    Vec2 v = g();
    o[0] = v.x;
    o[1] = v.y;
  };
  s->set = [f = std::move(set)](const float* v) { f({v[0], v[1]}); };
  s->endGiven[0] = end.x;
  s->endGiven[1] = end.y;
  return Add(std::move(s));
}

namespace {
void BindVec3(TweenState& s, std::function<Vec3()> get, std::function<void(Vec3)> set) {
  s.get = [g = std::move(get)](float* o) {
    Vec3 v = g();
    o[0] = v.x;
    o[1] = v.y;
    o[2] = v.z;
  };
  s.set = [f = std::move(set)](const float* v) { f({v[0], v[1], v[2]}); };
}
}  // namespace

Tween TweenEngine::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                      float duration) {
  if (!get || !set) return {};
  auto s = NewState(Kind::Value, 3, duration);
  BindVec3(*s, std::move(get), std::move(set));
  s->endGiven[0] = end.x;
  s->endGiven[1] = end.y;
  s->endGiven[2] = end.z;
  return Add(std::move(s));
}

Tween TweenEngine::To(std::function<Color()> get, std::function<void(Color)> set, Color end,
                      float duration) {
  if (!get || !set) return {};
  auto s = NewState(Kind::Value, 4, duration);
  s->get = [g = std::move(get)](float* o) {
    Color c = g();
    o[0] = c.r;
    o[1] = c.g;
    o[2] = c.b;
    o[3] = c.a;
  };
  s->set = [f = std::move(set)](const float* v) { f({v[0], v[1], v[2], v[3]}); };
  s->endGiven[0] = end.r;
  s->endGiven[1] = end.g;
  s->endGiven[2] = end.b;
  s->endGiven[3] = end.a;
  return Add(std::move(s));
}

Tween TweenEngine::Rotate(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 endEuler,
                          float duration) {
  if (!get || !set) return {};
  auto s = NewState(Kind::Rotate, 3, duration);
  BindVec3(*s, std::move(get), std::move(set));
  s->endGiven[0] = endEuler.x;
  s->endGiven[1] = endEuler.y;
  s->endGiven[2] = endEuler.z;
  return Add(std::move(s));
}

Tween TweenEngine::Shake(std::function<Vec3()> get, std::function<void(Vec3)> set, float duration,
                         float strength, int vibrato, float randomness, bool fadeOut,
                         std::function<float(float, float)> random) {
  if (!get || !set) return {};
  auto s = NewState(Kind::Shake, 3, duration);
  BindVec3(*s, std::move(get), std::move(set));
  s->ease = ease::kLinear;
  s->strength = std::isfinite(strength) ? strength : 0;
  s->vibrato = vibrato;
  s->randomness = std::isfinite(randomness) ? randomness : 0;
  s->fadeOut = fadeOut;
  s->random = std::move(random);
  return Add(std::move(s));
}

void TweenEngine::Update(float scaledDt, float unscaledDt) {
  if (updating_) return;  // a callback pumping the engine again would advance tweens twice
  updating_ = true;
  // Only the tweens that existed when the frame began; new ones wait in pending_, so this vector
  // never reallocates under the loop.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) Step(*tweens_[i], scaledDt, unscaledDt);
  updating_ = false;
  if (!pending_.empty()) {
    tweens_.insert(tweens_.end(), std::make_move_iterator(pending_.begin()),
                   std::make_move_iterator(pending_.end()));
    pending_.clear();
  }
  Sweep();
}

void TweenEngine::Sweep() {
  // Dead tweens are destroyed only after the list is consistent again: destroying their
  // callbacks may run destructors that call back into the engine.
  std::vector<std::shared_ptr<TweenState>> dead;
  size_t kept = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    if (Live(*tweens_[i])) {
      if (kept != i) tweens_[kept] = std::move(tweens_[i]);
      ++kept;
    } else {
      dead.push_back(std::move(tweens_[i]));
    }
  }
  tweens_.resize(kept);
}

void TweenEngine::KillAll() {
  for (auto& s : tweens_) s->alive = false;
  for (auto& s : pending_) s->alive = false;
  if (!updating_) Sweep();
}

size_t TweenEngine::ActiveCount() const {
  size_t n = 0;
  for (const auto& s : tweens_) n += Live(*s) ? 1 : 0;
  for (const auto& s : pending_) n += Live(*s) ? 1 : 0;
  return n;
}

}  // namespace sw
