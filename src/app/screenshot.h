#pragma once

#include <string>

#include "platform/render/draw_list.h"

namespace seaward {

// Draws the list with the software renderer and writes a PNG; works without a display.
bool SaveScreenshot(const sw::DrawList& list, const std::string& file, std::string* error);

}  // namespace seaward
