// Turns the world and its canvases into the frame's draw list.
#pragma once

#include "platform/render/draw_list.h"

namespace sw {

// World sprites and labels sorted by layer, order and creation, seen through the main camera;
// then each canvas (by sorting order) in hierarchy order. Off-screen quads are left out.
void BuildDrawList(DrawList& out);

}  // namespace sw
