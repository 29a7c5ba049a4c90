#pragma once

#include <string>

#include "options.h"

namespace seaward {

// Runs without a window or sound device at a fixed 1/60 s step. Returns the exit status.
int RunHeadless(const Options& o, const std::string& executable);

}  // namespace seaward
