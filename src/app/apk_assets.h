// An Android package keeps the game's assets and scenes inside itself, where only SDL's file
// calls reach them one by one and no folder can be listed. At start the game copies them out to
// its own storage, once a build, and then reads them as on any other machine.
//
// The package holds a list, "seaward-files.txt": a first line naming the build, then one
// relative path a line (made by the Gradle build, docs/android.md). The list is written last,
// so a copy that was cut short (the phone ran out of space, the game was killed) is made again.
#pragma once

#include <string>

namespace seaward {

constexpr const char* kApkFileList = "seaward-files.txt";

// Copies every listed file from `from` (SDL file names: "" reads from the package on Android)
// into the folder `to`, unless `to` already holds the same list. False with the file named.
bool UnpackAssets(const std::string& from, const std::string& to, std::string* error);

}  // namespace seaward
