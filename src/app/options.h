// The command line: play in a window, or run headless with a script and a trace.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace seaward {

struct FrameShot {
  std::string file;
  long long frame = 0;
};

struct Options {
  bool headless = false;
  std::string scene;  // empty: the loading scene
  unsigned long long seed = 1;
  std::optional<long long> frames;
  std::string inputFile;
  std::string traceFile;  // "-" is stdout
  bool traceFrames = false;
  std::string dataDir;            // empty: the user's data dir
  std::vector<std::string> sets;  // "Comp.field=JSON"
  std::vector<FrameShot> screenshots;
  std::vector<FrameShot> dumps;
  std::string lang;  // "en" switches the texts to English
  int screenWidth = 1080, screenHeight = 1920;
  bool help = false;
};

// Parses argv (without the program name). False: `error` holds what is wrong.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string* error);
const char* Usage();

}  // namespace seaward
