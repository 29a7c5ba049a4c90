#include "platform/base/file_io.h"

#include <filesystem>
#include <fstream>
#include <new>

namespace sw {

// Reads a whole regular file. Directories and absurd sizes are refused before any allocation,
// and a failed allocation is an error, not an exception escaping the engine.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    *why = std::filesystem::exists(path, ec) ? "not a regular file" : "cannot open file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "cannot open file";
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || size > (std::streamoff(1) << 30)) {
    *why = "file size is unreadable or too large";
    return false;
  }
  in.seekg(0, std::ios::beg);
  try {
    out->resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    *why = "out of memory";
    return false;
  }
  if (size > 0) in.read(reinterpret_cast<char*>(out->data()), size);
  if (!in) {
    *why = "read error";
    return false;
  }
  return true;
}

}  // namespace sw
