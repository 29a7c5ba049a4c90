#pragma once

#include <string>

#include "options.h"

namespace seaward {

// Opens the window and plays until it is closed. Returns the exit status.
int RunDesktop(const Options& o, const std::string& executable);

}  // namespace seaward
