// `seaward prefs list | get KEY | set KEY VALUE [--data-dir DIR]`: look at and change the saved
// settings from a shell, for players, testers and support.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace sw {

// `args` are the words after "prefs". Returns the process exit code: 0 done, 1 failed (key not
// set, store unusable, write failed), 2 bad usage.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sw
