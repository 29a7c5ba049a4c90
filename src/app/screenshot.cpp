/*
 * Passes the draw list straight to RenderToPng and returns its result.
 */
#include "screenshot.h"

#include "platform/backends/sdl_render.h"

namespace seaward {

bool SaveScreenshot(const sw::DrawList& list, const std::string& file, std::string* error) {
  return sw::RenderToPng(list, file, error);
}

}  // namespace seaward
