/*
 * Copies listed files through SDL's file calls into ordinary storage, with the list itself as the
 * mark of a finished copy. UnpackAssets compares the source's list byte for byte with the
 * destination's; if they differ, it checks, reads and writes each path in turn, then stores the
 * list. A failure on the way leaves the old list in place, so the next call copies everything
 * again.
 */
#include "apk_assets.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace seaward {

namespace {

namespace fs = std::filesystem;

bool ReadAll(const std::string& name, std::string* out, std::string* error) {
  SDL_RWops* rw = SDL_RWFromFile(name.c_str(), "rb");
  if (!rw) return *error = "cannot read " + name + ": " + SDL_GetError(), false;
  out->clear();
  char buffer[16384];
  // With an item size of 1, n counts bytes: 40000 bytes arrive as 16384, 16384 and 7232.
  for (size_t n; (n = SDL_RWread(rw, buffer, 1, sizeof buffer)) > 0;) out->append(buffer, n);
  SDL_RWclose(rw);
  return true;
}

bool WriteAll(const fs::path& path, const std::string& bytes, std::string* error) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing flushes the buffer, so a full disk shows in the check below.
  f.close();
  if (!f) return *error = "cannot write " + path.string(), false;
  return true;
}

// Relative, inside the folder, no way up: the list names files of the package, nothing else.
bool Plain(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  // Whole parts are compared: "a/../b" is refused, "a..b" passes.
  for (const auto& part : fs::path(path))
    if (part == "..") return false;
  return true;
}

}  // namespace

bool UnpackAssets(const std::string& from, const std::string& to, std::string* error) {
  std::string list;
  if (!ReadAll(from + kApkFileList, &list, error)) return false;
  std::ifstream have(fs::path(to) / kApkFileList, std::ios::binary);
  std::stringstream had;
  had << have.rdbuf();
  if (have && had.str() == list) return true;  // this build's files are there already

  std::istringstream lines(list);
  std::string line;
  std::getline(lines, line);  // the build's name
  int number = 1;
  for (std::string bytes; std::getline(lines, line);) {
    ++number;
    if (line.empty()) continue;
    if (!Plain(line))
      return *error = std::string(kApkFileList) + ":" + std::to_string(number) + ": \"" + line +
                      "\" is not a path inside the package",
             false;
    if (!ReadAll(from + line, &bytes, error) || !WriteAll(fs::path(to) / line, bytes, error))
      return false;
  }
  return WriteAll(fs::path(to) / kApkFileList, list, error);
}

}  // namespace seaward
