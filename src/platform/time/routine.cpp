/*
 * Runs coroutine routines frame by frame. Start takes over a routine's frame, lists its state and
 * resumes it up to its first wait; the awaiter records in that state what is waited for, and
 * ResumeFrame, ResumeEndOfFrame or Wake later resumes the innermost frame, the leaf. Ending or
 * stopping a routine marks its state, and Collect drops marked states once no routine is running.
 * Sleepers move from the list to a store of their own and return in start order when woken.
 */
#include "platform/time/routine.h"

#include <algorithm>
#include <cmath>

#include "platform/base/check.h"
#include "platform/time/time.h"

namespace sw {

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

#ifdef SW_ROUTINE_NESTED_RESUME
// An ended child makes its parent the leaf again, so the next Resume enters the parent. Only a
// root, which has no continuation, marks the whole state done.
void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->leaf = p.continuation;
    // A child that ends inside its parent's co_await lets the parent go on by itself.
    if (p.parentWaits) p.continuation.resume();
    // The resumed parent may have passed its co_await and destroyed this child's frame, so p must
    // not be used from here on.
    return;
  }
  if (p.state) p.state->done = true;
}

// parentWaits is set only once the child's first run has come back unfinished. A child that ends
// during that run sees it false and does not resume a parent still inside this call.
bool Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  child.promise().state = parent.promise().state;
  child.promise().continuation = parent;
  if (parent.promise().state) parent.promise().state->leaf = child;
  child.resume();
  if (child.done()) return false;  // ended without waiting: the parent goes straight on
  child.promise().parentWaits = true;
  return true;
}
#else
// Returns the coroutine to go on with instead of resuming it here, so nested routines do not
// deepen the native stack. A root returns the no-op coroutine, which hands control back to the
// resumer.
coro::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->leaf = p.continuation;
    return p.continuation;
  }
  if (p.state) p.state->done = true;
  return coro::noop_coroutine();
}

// The links are made before the child runs, since it may wait or end at once: its waits are
// recorded in the shared state, and its end needs the continuation.
coro::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  child.promise().state = parent.promise().state;
  child.promise().continuation = parent;
  if (parent.promise().state) parent.promise().state->leaf = child;
  return child;
}
#endif

void RoutineState::DestroyFrames() {
  // The handles are cleared first, so a local's destructor that reaches this state finds no frame
  // to destroy twice.
  Routine::Handle h = root;
  root = nullptr;
  leaf = nullptr;
  if (h) h.destroy();  // a child's frame goes with the parent's, which holds it
}

RoutineState::~RoutineState() { DestroyFrames(); }

bool RoutineHandle::Running() const {
  auto s = state_.lock();
  return s && !s->done && !s->killed;
}

// The frames stay until Collect, so a routine can stop itself while running. A sleeper may have
// left the main list, so the flag makes Collect search the sleepers too.
void RoutineHandle::Stop() {
  if (auto s = state_.lock()) {
    s->killed = true;
    if (s->asleep && s->scheduler) s->scheduler->sleeperKilled = true;
  }
  state_.reset();
}

namespace {
// The frame stamp keeps ResumeFrame from ending a wait in the frame that began it: one set in
// frame 7 is first checked in frame 8.
void SetWait(Routine::Handle h, WaitKind kind, double target) {
  RoutineState* s = h.promise().state;
  if (!s) return;
  s->wait = kind;
  s->target = target;
  s->waitFrame = Time::frameCount();
}
}  // namespace

void WaitForSeconds::await_suspend(Routine::Handle h) noexcept {
  SetWait(h, WaitKind::GameTime, Time::timeAsDouble() + seconds);
}
void WaitForRealSeconds::await_suspend(Routine::Handle h) noexcept {
  SetWait(h, WaitKind::RealTime, Time::realtimeAsDouble() + seconds);
}
void NextFrame::await_suspend(Routine::Handle h) noexcept { SetWait(h, WaitKind::NextFrame, 0); }
// Awaited in frame 7 before the end-of-frame step, the stamp is 6 and that frame's step accepts
// it; awaited inside the step it is 7, which holds it until frame 8.
void EndOfFrame::await_suspend(Routine::Handle h) noexcept {
  SetWait(h, WaitKind::EndOfFrame, 0);
  // Awaited from the end-of-frame step itself, it means the end of the next frame.
  if (Time::inEndOfFrame())
    h.promise().state->waitFrame = Time::frameCount();
  else
    h.promise().state->waitFrame = Time::frameCount() - 1;
}
void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  SetWait(h, WaitKind::Until, 0);
  if (RoutineState* s = h.promise().state) s->until = std::move(pred);
}

bool SleepWhileFar::await_suspend(Routine::Handle h) noexcept {
  state_ = h.promise().state;
  if (!state_ || !state_->scheduler) return false;       // not run by a scheduler: goes straight on
  // Written as a negated comparison so that a NaN reach is refused along with a negative one.
  if (!std::isfinite(y) || !(reach >= 0)) return false;  // no height to be far from
  state_->scheduler->Sleep(*state_, y, reach, watch);
  return true;
}

MissedSteps SleepWhileFar::await_resume() noexcept {
  static const StepLog kNone;
  const StepLog* log = state_ && state_->scheduler ? state_->scheduler->stepLog() : nullptr;
  if (!state_ || !log) return MissedSteps(kNone, 0, 0);
  return MissedSteps(*log, state_->accountedUpTo, state_->wokeUpTo);
}

std::shared_ptr<RoutineState> RoutineScheduler::Start(RoutineOwner* owner, Routine r,
                                                      bool keepOnDeactivate) {
  auto s = std::make_shared<RoutineState>();
  // Release empties r, whose destructor would otherwise destroy the frame the state now owns.
  s->root = r.Release();
  if (!s->root) return nullptr;
  s->scheduler = this;
  s->order = nextOrder_++;
  s->root.promise().state = s.get();
  s->leaf = s->root;
  s->owner = owner;
  s->keepOnDeactivate = keepOnDeactivate;
  states_.push_back(s);
  if (owner) owner->routines_.push_back(s.get());
  Resume(*s);
  return s;
}

void RoutineScheduler::Resume(RoutineState& s) {
  SW_ASSERT(!s.running && s.leaf && !s.leaf.done(),
            "a routine resumed while it runs or after its end");
  // Cleared before the resume because the routine records its next wait in these same fields.
  s.wait = WaitKind::None;
  s.until = nullptr;
  ++running_;
  s.running = true;
  s.leaf.resume();
  s.running = false;
  --running_;
}

void RoutineScheduler::ResumeFrame() {
  const int64_t frame = Time::frameCount();
  const double now = Time::timeAsDouble();
  const double real = Time::realtimeAsDouble();
  const bool moving = Time::timeScale() > 0;
  // Absorbs rounding: a target of 10.5 counts as reached at 10.4999995.
  constexpr double kEps = 1e-6;
  const size_t n = states_.size();  // routines started during this step wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    RoutineState* s = states_[i].get();
    if (s->done || s->killed || s->waitFrame >= frame) continue;
    bool ready = false;
    switch (s->wait) {
      case WaitKind::NextFrame:
        ready = true;
        break;
      case WaitKind::GameTime:
        // Game time standing still never ends a wait, not even one of no time at all.
        ready = moving && now + kEps >= s->target;
        break;
      case WaitKind::RealTime:
        ready = real + kEps >= s->target;
        break;
      case WaitKind::Until:
        ready = !s->until || s->until();
        break;
      case WaitKind::EndOfFrame:
      case WaitKind::Asleep:
      case WaitKind::None:
        break;
    }
    if (ready) Resume(*states_[i]);
  }
}

void RoutineScheduler::ResumeEndOfFrame() {
  const int64_t frame = Time::frameCount();
  lastEndOfFrame_ = frame;
  const size_t n = states_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineState* s = states_[i].get();
    if (s->done || s->killed || s->wait != WaitKind::EndOfFrame || s->waitFrame >= frame) continue;
    Resume(*states_[i]);
  }
}

void RoutineScheduler::Collect() {
  // Dropping a state destroys its frames, which must not happen while they are on the stack.
  if (running_ > 0) return;
  auto dead = [](const std::shared_ptr<RoutineState>& s) {
    if (!(s->done || s->killed)) return false;
    if (s->owner) {
      auto& v = s->owner->routines_;
      auto it = std::find(v.begin(), v.end(), s.get());
      if (it != v.end()) {
        *it = v.back();
        v.pop_back();
      }
      // A routine killed just after falling asleep can be met both in the list and among the
      // sleepers; the cleared owner makes the second meeting harmless.
      s->owner = nullptr;
    }
    return true;
  };
  // Sleepers leave the list too: they are filed by height until they wake.
  auto gone = [&dead](const std::shared_ptr<RoutineState>& s) {
    if (dead(s)) return true;
    if (!s->asleep) return false;
    s->listed = false;
    return true;
  };
  states_.erase(std::remove_if(states_.begin(), states_.end(), gone), states_.end());
  if (sleeperKilled) {
    sleeperKilled = false;
    for (auto it = sleepers_.all().begin(); it != sleepers_.all().end();) {
      auto here = it++;
      const std::shared_ptr<RoutineState> s = here->second.routine;
      if (!s || dead(s)) {
        if (s) Unhold(*s);
        sleepers_.Remove(here);
      }
    }
  }
}

void RoutineScheduler::KillAll() {
  // Sleepers rejoin the list so that the loop below marks them too. If a routine is running, all
  // stay listed as killed until Collect.
  for (auto& [y, sleeper] : sleepers_.all())
    if (sleeper.routine) {
      Unhold(*sleeper.routine);
      states_.push_back(sleeper.routine);
    }
  while (!sleepers_.empty()) sleepers_.Remove(sleepers_.all().begin());
  for (auto& s : states_) {
    s->killed = true;
    s->asleep = false;
    s->listed = true;
    if (s->owner) s->owner->routines_.clear();
    s->owner = nullptr;
  }
  if (running_ == 0) states_.clear();
  lastEndOfFrame_ = 0;  // the frames counted so far were another program's (the clock starts again)
}

void RoutineScheduler::Sleep(RoutineState& s, float y, float reach, Watch watch) {
  s.wait = WaitKind::Asleep;
  s.asleep = true;
  // Either way this frame's step counts as missed: in frame 7, lastEndOfFrame_ is 6 before the
  // step and 7 within it, and both give 6.
  s.accountedUpTo = Time::inEndOfFrame() ? lastEndOfFrame_ - 1 : lastEndOfFrame_;
  if (log_) log_->Hold(s.accountedUpTo);
  s.place = sleepers_.Add({y, reach, watch, nullptr, s.shared_from_this(), {}});
}

void RoutineScheduler::Unhold(RoutineState& s) {
  // The flag pairs each Hold made in Sleep with a single Release of the same frame number.
  if (!s.asleep) return;
  s.asleep = false;
  if (log_) log_->Release(s.accountedUpTo);
}

void RoutineScheduler::Relist(const std::shared_ptr<RoutineState>& s) {
  // A sleeper woken before Collect ran is still listed, and a second entry would give it two
  // turns.
  if (s->listed) return;
  // Start appends with rising order numbers, so the list can be searched by order: 6 goes between
  // 4 and 9.
  auto at = std::lower_bound(
      states_.begin(), states_.end(), s->order,
      [](const std::shared_ptr<RoutineState>& a, uint64_t order) { return a->order < order; });
  states_.insert(at, s);
  s->listed = true;
}

void RoutineScheduler::Wake(Sleepers::Place p, bool inStep) {
  // Copied before Remove, since the entry may hold the last reference to the state.
  std::shared_ptr<RoutineState> s = p->second.routine;
  sleepers_.Remove(p);
  if (!s) return;
  Unhold(*s);  // told from the log before the next frame's clocks let it forget
  // Asleep since frame 7 and woken in frame 10 before ResumeEndOfFrame, it missed steps 7 to 9.
  s->wokeUpTo = lastEndOfFrame_;
  Relist(s);
  if (s->done || s->killed) return;  // Collect lets it go
  if (inStep) {
    // Its turn in this end-of-frame step, in start order.
    s->wait = WaitKind::EndOfFrame;
    s->waitFrame = Time::frameCount() - 1;
    return;
  }
  Resume(*s);
}

namespace {
// Sleepers are filed by height, so they are sorted here to wake in the order they were started.
void ByStartOrder(std::vector<Sleepers::Place>& places) {
  std::sort(places.begin(), places.end(), [](Sleepers::Place a, Sleepers::Place b) {
    const auto& ra = a->second.routine;
    const auto& rb = b->second.routine;
    return (ra ? ra->order : 0) < (rb ? rb->order : 0);
  });
}
}  // namespace

void RoutineScheduler::WakeNear(const std::vector<Watcher>& watchers) {
  if (sleepers_.empty()) return;
  sleepers_.Near(watchers, near_);
  if (near_.empty()) return;
  ByStartOrder(near_);
  const bool inStep = Time::inEndOfFrame();
  // Copied: a routine resumed here may fall asleep again and file itself anew.
  const std::vector<Sleepers::Place> places = near_;
  for (Sleepers::Place p : places) Wake(p, inStep);
}

void RoutineScheduler::WakeAll() {
  if (sleepers_.empty()) return;
  // Gathered before the first wake, so a routine that falls asleep again meanwhile is not woken
  // twice.
  std::vector<Sleepers::Place> places;
  for (auto it = sleepers_.all().begin(); it != sleepers_.all().end(); ++it) places.push_back(it);
  ByStartOrder(places);
  const bool inStep = Time::inEndOfFrame();
  for (Sleepers::Place p : places) Wake(p, inStep);
}

}  // namespace sw
