// One frame of the game from what it is given: the same steps for a script, a replay, the window
// and the bot, so that a replay sees exactly what the run it records saw.
#pragma once

#include <string>
#include <vector>

#include "input_script.h"
#include "replay.h"

namespace seaward {

// The script's events of `frame` into `in`; the pointer stays held and where it was between
// events, and everything else is this frame's own.
void ScriptFrame(InputScript& script, long long frame, FrameInput& in);

// Hands `in` to the game and plays the frame: the picture's size, the window's focus and the
// host's messages first, then the frame itself, whose input stage presses the scripted buttons
// (`clicks` is what the world's input hook reads). Without `draw` the frame builds no picture
// (a window that plays several steps before it shows one draws only the last).
void PlayFrame(const FrameInput& in, std::vector<std::string>& clicks, bool draw = true);

}  // namespace seaward
