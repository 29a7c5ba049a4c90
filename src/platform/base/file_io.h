// Reading whole files safely: what every asset loader shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sw {

// Reads a whole regular file. Directories and absurd sizes are refused before any allocation,
// and a failed allocation is an error, not an exception escaping the engine.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* why);

}  // namespace sw
