// The world as the program makes it and runs it: made with its parts (tweens, contacts), and its
// frame, whose steps call the parts above the objects: input, host messages, the pointer, the
// contacts, the picture. The objects' own bookkeeping is objects/world.cpp.
#include "platform/base/check.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/host.h"
#include "platform/device/input.h"
#include "platform/objects/world.h"
#include "platform/physics/physics.h"
#include "platform/time/time.h"
#include "platform/time/trace.h"
#include "platform/tween/tween.h"

namespace sw {

// The one World is built on the first call and lives until the program exits; Reset() empties this
// same object instead of making another, so references to it stay valid.
World& World::Get() {
  static World w;
  return w;
}

// The routines keep the address of steps_, which is why Reset() clears that log in place.
World::World() : tweens_(std::make_unique<TweenEngine>()), physics_(std::make_unique<Physics>()) {
  routines_.SetStepLog(&steps_);
}
World::~World() = default;

// Without a main camera the result is false and `out` stays empty, even if bodies exist. Otherwise
// the camera's height comes first, flagged false, then one entry flagged true for each body still
// attached to an object and not destroyed.
bool World::Watchers(std::vector<Watcher>& out) {
  out.clear();
  const Camera* cam = Camera::main();
  if (!cam) return false;
  out.push_back({cam->object().position().y, false});
  for (const Rigidbody* b : physics_->bodies())
    if (b->objectPtr() && !b->destroyed()) out.push_back({b->object().position().y, true});
  return true;
}

// The order of steps comes from kFrameOrder, not from the order of the cases in RunStep. A
// callback must not call Frame() again: inFrame_ stays set until the last step returns.
void World::Frame(double dt, const InputFrame& input) {
  SW_ASSERT(!inFrame_, "a frame runs inside another frame");
  inFrame_ = true;
  for (FrameStep step : kFrameOrder) RunStep(step, dt, input);
  inFrame_ = false;
}

void World::RunStep(FrameStep step, double dt, const InputFrame& input) {
  switch (step) {
    case FrameStep::Clocks:
      Time::Advance(dt);
      // Recorded after Advance(), so the entry carries the new frame's number and delta.
      steps_.Record(Time::frameCount(), Time::deltaTime());
      steps_.ForgetUnheld();
      break;
    case FrameStep::Input:
      Input::BeginFrame(input);
      break;
    case FrameStep::HostMessages:
      Host::Deliver();
      break;
    case FrameStep::Pointer:
      UiInput::Process();
      if (inputHook) inputHook();
      break;
    case FrameStep::WakeForContacts:
      WakeNear(false, true);
      break;
    case FrameStep::Contacts:
      physics_->Step();
      break;
    case FrameStep::Starts:
      RunStarts();
      break;
    case FrameStep::WakeForUpdates:
      Relist();
      break;
    case FrameStep::Updates:
    case FrameStep::LateUpdates: {
      // Components added during the step wait for the next frame.
      const bool late = step == FrameStep::LateUpdates;
      if (!late) lastUpdates_ = Time::frameCount();
      // The count is fixed before any callback runs: with 5 components at the start, a sixth added
      // by the second waits. Indexing survives the list reallocating as it grows, and the second
      // bound stops the loop if the list shrinks.
      const size_t n = components_.size();
      for (size_t i = 0; i < n && i < components_.size(); ++i) {
        Component* c = components_[i];
        // Tested at each component's turn, so one destroyed by an earlier callback in this same
        // pass is skipped.
        if (!c->started_ || !c->live_ || c->destroyed_ || c->asleep_ || c->object_->destroyed_)
          continue;
        if (late)
          c->LateUpdate();
        else
          c->Update();
      }
      break;
    }
    case FrameStep::Routines:
      routines_.ResumeFrame();
      break;
    case FrameStep::Tweens:
      tweens_->Update(Time::deltaTime(), Time::unscaledDeltaTime());
      break;
    case FrameStep::WakeForEndOfFrame:
      // Woken here, a routine's turn is the end-of-frame step that follows.
      Time::clock().inEndOfFrame = true;
      WakeNear(false, true);
      Time::clock().inEndOfFrame = false;
      break;
    case FrameStep::EndOfFrame:
      Time::clock().inEndOfFrame = true;
      routines_.ResumeEndOfFrame();
      Time::clock().inEndOfFrame = false;
      break;
    case FrameStep::FrameTrace:
      Trace::EmitFrameLine();
      break;
    case FrameStep::Destroys:
      ProcessDestroys();
      routines_.Collect();
      break;
    case FrameStep::WakeForPicture:
      WakeNear(true, true);
      break;
    case FrameStep::Draw:
      if (drawStep) drawStep();
      break;
    case FrameStep::SceneLoad:
      if (!pendingLoad_.empty()) {
        std::string name = std::move(pendingLoad_);
        // Emptied before the load starts, so a scene requested while this one loads is kept for
        // the next SceneLoad step.
        pendingLoad_.clear();
        LoadSceneNow(name);
        routines_.Collect();
      }
      break;
  }
}

void World::Reset() {
  // Cleared ahead of UnloadScene(), so no object enters the unload still marked persistent.
  for (auto& o : objects_) o->persistent_ = false;
  pendingLoad_.clear();
  UnloadScene();
  routines_.KillAll();
  routines_.Collect();
  objects_.clear();
  deadComponents_.clear();
  swept_ = false;
  components_.clear();
  moved_.clear();
  woken_.clear();
  sleepers_ = Sleepers();
  sleepersByTime_.clear();
  unlist_ = false;
  lastUpdates_ = 0;
  steps_.Clear();
  pendingStart_.clear();
  pendingDestroyObjects_.clear();
  pendingDestroyComponents_.clear();
  tweens_ = std::make_unique<TweenEngine>();
  // Replaced only after the objects are gone, so teardown still finds the old engine. Contacts,
  // held pairs and order counters restart: the first ReserveOrder() gives {0, 1, 0} again.
  physics_ = std::make_unique<Physics>();
  activeScene_.clear();
  // Both hooks are dropped, so whoever set them must set them again after a reset; until then
  // their steps skip them.
  inputHook = nullptr;
  drawStep = nullptr;
}

}  // namespace sw
