// Routines: timed sequences written as C++20 coroutines, owned by a component.
//
//   sw::Routine Blink() {
//     co_await sw::WaitForSeconds(0.5f);      // game time: stands still while the scale is 0
//     co_await sw::WaitForRealSeconds(0.2f);  // real time
//     co_await sw::NextFrame();
//     co_await sw::EndOfFrame();
//     co_await sw::WaitUntil([] { return ready; });
//     co_await Child();                        // runs the child inline and resumes when it ends
//   }
//   StartRoutine(Blink());                     // runs at once up to the first wait
//
// A wait set during a frame is checked from the next frame's routine step on (end-of-frame waits:
// at the end of the same frame). Routines die with their component and when its object is
// deactivated. A dying component's routine frames are destroyed before any of its object's
// components is freed, so the locals' destructors may still use the component and its object;
// a routine stopped or deactivated otherwise loses its frames at the end of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/time/coro.h"
#include "platform/time/sleepers.h"
#include "platform/time/step_log.h"

// Handing the next coroutine back from await_suspend compiles to a WebAssembly tail call, which
// browsers before 2023 (and iPhones before iOS 18.2) cannot load. There the awaiters resume the
// next routine with a plain call instead: the same order of events, one native frame deeper per
// nested routine. SEAWARD_NO_SYMMETRIC_TRANSFER picks this path in a native build, to test it.
#if defined(__EMSCRIPTEN__) || defined(SEAWARD_NO_SYMMETRIC_TRANSFER)
#define SW_ROUTINE_NESTED_RESUME 1
#endif

namespace sw {

struct RoutineState;
class RoutineScheduler;

// What routines belong to (a component): the list of its running ones, which the scheduler
// keeps as they start and end, so that the owner can stop them all.
class RoutineOwner {
 protected:
  std::vector<RoutineState*> routines_;

 private:
  friend class RoutineScheduler;
};

class Routine {
 public:
  struct promise_type;
  using Handle = coro::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
#ifdef SW_ROUTINE_NESTED_RESUME
    void await_suspend(Handle h) noexcept;
#else
    coro::coroutine_handle<> await_suspend(Handle h) noexcept;
#endif
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    coro::coroutine_handle<> continuation;
#ifdef SW_ROUTINE_NESTED_RESUME
    bool parentWaits = false;  // the parent stayed suspended on this child: the child resumes it
#endif
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

  // Awaiting a routine runs it as part of the awaiting one.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
#ifdef SW_ROUTINE_NESTED_RESUME
    bool await_suspend(Handle parent) noexcept;
#else
    coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
#endif
    void await_resume() noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{handle_}; }

 private:
  Handle handle_ = nullptr;
};

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime, EndOfFrame, Until, Asleep };

struct RoutineState : std::enable_shared_from_this<RoutineState> {
  Routine::Handle root = nullptr;
  coro::coroutine_handle<> leaf = nullptr;
  RoutineOwner* owner = nullptr;
  WaitKind wait = WaitKind::None;
  bool done = false;
  bool killed = false;
  bool keepOnDeactivate = false;  // timed invokes keep running on an inactive object
  int64_t waitFrame = 0;          // the frame in which the current wait began
  double target = 0;              // game or real time at which a timed wait ends
  std::function<bool()> until;
  bool running = false;  // its frames are on the stack now: they can only go once it waits
  // Sleeping (co_await SleepWhileFar): out of the scheduler's list, filed by height.
  RoutineScheduler* scheduler = nullptr;
  uint64_t order = 0;   // start order
  bool listed = true;   // in the scheduler's list
  bool asleep = false;  // filed among the sleepers at `place`
  Sleepers::Place place;
  // The end-of-frame steps it missed: after the one it is accounted up to, up to wokeUpTo.
  int64_t accountedUpTo = 0, wokeUpTo = 0;
  // Destroys the coroutine frames at once (the locals' destructors run now); the state itself
  // stays for the scheduler to collect.
  void DestroyFrames();
  ~RoutineState();
};

// A handle to a started routine, for stopping it later. Empty once the routine has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool Running() const;
  void Stop();
  explicit operator bool() const { return Running(); }

 private:
  std::weak_ptr<RoutineState> state_;
};

// Awaitables. Each names its clock.
struct WaitForSeconds {
  float seconds;
  explicit WaitForSeconds(float s) : seconds(s) {}
  bool await_ready() noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() noexcept {}
};
struct WaitForRealSeconds {
  float seconds;
  explicit WaitForRealSeconds(float s) : seconds(s) {}
  bool await_ready() noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() noexcept {}
};
struct NextFrame {
  bool await_ready() noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() noexcept {}
};
struct EndOfFrame {
  bool await_ready() noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() noexcept {}
};
struct WaitUntil {
  std::function<bool()> pred;
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  bool await_ready() noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() noexcept {}
};

// Sleeps instead of running while height `y` is more than `reach` from the main camera (and,
// with Watch::CameraAndBodies, from every body): the routine is not resumed and costs nothing
// until one comes near. It resumes with the end-of-frame steps it missed (this frame's among
// them when awaited before or inside this frame's end-of-frame step). Woken inside an
// end-of-frame step (Time::inEndOfFrame()), it is that step's turn now; woken elsewhere (before
// the contacts, before the picture, for a dump of the world) the next end-of-frame step is.
// It may be woken while still far: it looks again and may sleep again.
struct SleepWhileFar {
  float y, reach;
  Watch watch;
  SleepWhileFar(float y_, float reach_, Watch w = Watch::Camera) : y(y_), reach(reach_), watch(w) {}
  bool await_ready() noexcept { return !Sleeping::allowed; }
  bool await_suspend(Routine::Handle h) noexcept;
  MissedSteps await_resume() noexcept;

 private:
  RoutineState* state_ = nullptr;
};

// Owns every running routine and resumes them in start order.
class RoutineScheduler {
 public:
  std::shared_ptr<RoutineState> Start(RoutineOwner* owner, Routine r, bool keepOnDeactivate);
  void ResumeFrame();       // one-frame, timed and predicate waits
  void ResumeEndOfFrame();  // end-of-frame waits
  void Collect();           // frees ended and killed routines (never while one runs)
  void KillAll();           // and the frame count starts again, as for a fresh program
  size_t Count() const { return states_.size() + sleepers_.size(); }
  size_t SleeperCount() const { return sleepers_.size(); }

  // Sleepers: the log of past steps they are told from (each holds its frames there while it
  // sleeps); those near a watcher wake (inside the end-of-frame step: at its start, resumed in
  // start order; elsewhere: resumed at once).
  void SetStepLog(StepLog* log) { log_ = log; }
  void WakeNear(const std::vector<Watcher>& watchers);
  void WakeAll();
  void Sleep(RoutineState& s, float y, float reach, Watch watch);
  const StepLog* stepLog() const { return log_; }
  bool sleeperKilled = false;  // a sleeping routine was stopped: Collect lets it go

 private:
  void Resume(RoutineState& s);
  void Wake(Sleepers::Place p, bool inStep);
  void Relist(const std::shared_ptr<RoutineState>& s);
  void Unhold(RoutineState& s);  // no longer asleep: its frames are let go
  std::vector<std::shared_ptr<RoutineState>> states_;
  int running_ = 0;
  uint64_t nextOrder_ = 0;
  Sleepers sleepers_;
  std::vector<Sleepers::Place> near_;
  StepLog* log_ = nullptr;
  int64_t lastEndOfFrame_ = 0;  // the frame whose end-of-frame step ran last (or runs now)
};

}  // namespace sw
