// The system clipboard through SDL: the words of a share on the desktop.
#pragma once

#include <string>

namespace sw {

// False where no clipboard is open to the game (no window, a headless run).
bool SdlCopyText(const std::string& text);

}  // namespace sw
