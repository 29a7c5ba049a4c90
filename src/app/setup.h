// What every way of running the game shares: where assets and scenes are, the saves, the
// device, the host and the editor-value overrides.
#pragma once

#include <string>

#include "options.h"

namespace seaward {

constexpr const char* kFirstScene = "LOADING";
constexpr const char* kHostClass = "com.android.boot.faker.AndroidHelper";

// "dev" (the window's stand-in for the Android application) or "recording" (headless).
std::string HostKind(const Options& o);

// False with a message for stderr: exit status 2.
bool SetUpEngine(const Options& o, const std::string& executable, std::string* error);

}  // namespace seaward
