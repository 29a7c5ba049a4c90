/*
 * Makes one frame's input from a script and plays one game step with such an input. ScriptFrame
 * updates a FrameInput that the caller keeps from frame to frame. PlayFrame hands over the screen,
 * focus, host and moment changes before the step, so the step runs with them already made.
 */
#include "play_frame.h"

#include <functional>

#include "game/game.h"
#include "platform/base/log.h"
#include "platform/device/device.h"
#include "platform/device/host.h"
#include "platform/objects/world.h"
#include "step_pacer.h"

namespace seaward {

void ScriptFrame(InputScript& script, long long frame, FrameInput& in) {
  sw::InputFrame& input = in.input;
  // The held flag and the position are left alone, so a press lasts through frames that have no
  // events.
  input.pointerPressed = input.pointerReleased = false;
  input.keys.clear();
  in.focus = 0;
  in.screenW = in.screenH = 0;
  in.insetsChanged = false;
  in.clicks.clear();
  in.hosts.clear();
  in.moments.clear();
  const std::vector<ScriptEvent>* events = script.EventsAt(frame);
  if (!events) return;
  for (const ScriptEvent& e : *events) {
    switch (e.kind) {
      case ScriptEvent::Down:
        // A down while the pointer is held is a move, not a new press: downs at frames 10 and 12
        // make a drag.
        input.pointerPressed = !input.pointerHeld;
        input.pointerHeld = true;
        input.pointerPos = {e.x, e.y};
        break;
      case ScriptEvent::Up:
        if (input.pointerHeld) input.pointerReleased = true;
        input.pointerHeld = false;
        break;
      case ScriptEvent::Key:
        input.keys.push_back({e.name, e.down});
        break;
      case ScriptEvent::Click:
        in.clicks.push_back(e.name);
        break;
      case ScriptEvent::Host:
        in.hosts.push_back({e.name, e.text});
        break;
      case ScriptEvent::Focus:
        in.focus = e.down ? -1 : 1;
        break;
      case ScriptEvent::Moment:
        in.moments.push_back(e.text);
        break;
    }
  }
}

void PlayFrame(const FrameInput& in, std::vector<std::string>& clicks, bool draw) {
  if (in.screenW > 0) sw::Device::SetScreenSize(in.screenW, in.screenH);
  if (in.insetsChanged) sw::Screen::SetInsets(in.insets);
  if (in.focus < 0) game::OnFocusLost();
  if (in.focus > 0) game::OnFocusGained();
  for (const auto& [op, text] : in.hosts) sw::Host::Post("", op, text);
  std::string why;
  for (const std::string& m : in.moments)
    if (!game::ScriptedMoment(m, &why)) sw::Debug::LogWarning(m + ": " + why);
  // The headless run's input hook reads this vector during Frame, so it is filled before the step
  // and emptied after it.
  clicks = in.clicks;
  sw::World& world = sw::World::Get();
  if (draw) {
    world.Frame(kGameStep, in.input);
  } else {
    // The drawing hook is set aside for this step and then put back. Moving from a std::function
    // leaves its state unspecified, hence the explicit null.
    std::function<void()> picture = std::move(world.drawStep);
    world.drawStep = nullptr;
    world.Frame(kGameStep, in.input);
    world.drawStep = std::move(picture);
  }
  clicks.clear();
}

}  // namespace seaward
