// The command line: play in a window, or run headless with a script and a trace.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device.h"

namespace seaward {

struct FrameShot {
  std::string file;
  long long frame = 0;
};

struct Options {
  bool headless = false;
  std::string scene;  // empty: the loading scene
  unsigned long long seed = 1;
  bool seedGiven = false;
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
  std::string recordFile;     // --record: write the run as a replay
  std::string replayFile;     // --replay: play a replay back
  bool replayAnyway = false;  // --replay-anyway: play a replay made with other scene data
  // A replay's run: the saves live in memory only, and the device is the recorded one.
  bool storeInMemory = false;
  // The saves read from the data folder into memory and played on there, so that nothing of the
  // run reaches them (meant for a page opened with ?set= overrides); said on screen.
  bool scratchSaves = false;
  std::optional<sw::DeviceInfo> device;
  std::string host;   // empty: by the way the game runs (see HostKind)
  std::string clock;  // --clock: a headless run's UTC date and time at its start
  std::string daily;  // --daily: "YYYY-MM-DD", the day whose daily dive the game starts with
  std::string board;  // --board: the daily board's address ("http[s]://host[:port][/path]")
};

// Whether `s` is a day as "YYYY-MM-DD".
bool IsDay(const std::string& s);

// Parses argv (without the program name). False: `error` holds what is wrong.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string* error);
const char* Usage();

}  // namespace seaward
