// Turns the world and its canvases into the frame's draw list.
#pragma once

#include "platform/base/statics.h"
#include "platform/render/draw_list.h"

namespace sw {

struct PictureOptions {
  // Off: every quad drawn and the whole clear, to measure what HideCovered saves.
  SW_STATIC(bool, hideCovered, true);
};

// World sprites and labels sorted by layer, order and creation, seen through the main camera;
// then each canvas (by sorting order) in hierarchy order. Off-screen quads are left out, and
// what opaque layers cover (HideCovered).
void BuildDrawList(DrawList& out);

}  // namespace sw
