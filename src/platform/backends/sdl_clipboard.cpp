/*
 * Sets the clipboard text, provided SDL video is running.
 */
#include "platform/backends/sdl_clipboard.h"

#include <SDL.h>

namespace sw {

bool SdlCopyText(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  // Copying stops at the first embedded NUL.
  return SDL_SetClipboardText(text.c_str()) == 0;
}

}  // namespace sw
