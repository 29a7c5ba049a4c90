// Replays: a run written down as what went into it — the build, the scene data, the seed, the
// device, the saves at the start and every game step's input — so that it can be
// played again, headless or in a window, to the same outcome and the same saves. The format is
// described in docs/replays.md.
#pragma once

#include <cstddef>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "options.h"
#include "platform/device/input.h"
#include "platform/device/input_state.h"

namespace seaward {

// 2: one line a game step of the one fixed step (version 1 wrote each frame's measured step).
constexpr int kReplayVersion = 2;

// Everything one game step is given, whichever loop runs it (the step itself is always the
// same: step_pacer.h).
struct FrameInput {
  sw::InputFrame input;
  int focus = 0;                 // -1 the window lost the player's attention, +1 it came back
  int screenW = 0, screenH = 0;  // the picture's size from this frame on; 0: unchanged
  // The edges the phone keeps for itself changed from this frame on (the interface is laid out
  // inside them, so where a touch lands on it depends on them).
  bool insetsChanged = false;
  sw::ScreenInsets insets;
  std::vector<std::string> clicks;                         // scripted button presses
  std::vector<std::pair<std::string, std::string>> hosts;  // scripted host messages (op, text)
  std::vector<std::string> moments;  // a script's moments of the run (page hidden, touch ...)
};

// A replay's frames as the file holds them: only the frames that bring something new are kept,
// and a frame between them is made when it is asked for (the same step and the pointer held where
// it was), so that memory follows the file's lines and not the number of frames it says it played.
class ReplayFrames {
 public:
  // The longest stretch of frames a replay may pass over without a line. The recorder writes a
  // bare frame line when a run stays quiet that long, so a count beyond it is one no recording
  // made: it is refused instead of played for hours.
  static constexpr long long kMostQuiet = 60 * 60 * 10;  // ten minutes at 60 frames a second

  size_t size() const { return size_t(count_); }
  bool empty() const { return count_ == 0; }
  // Frame i + 1.
  FrameInput operator[](size_t i) const;
  size_t lines() const { return lines_.size(); }

  class iterator {
   public:
    using value_type = FrameInput;
    using difference_type = std::ptrdiff_t;
    iterator(const ReplayFrames* f, size_t i) : frames_(f), i_(i) {}
    FrameInput operator*() const { return (*frames_)[i_]; }
    iterator& operator++() { return ++i_, *this; }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const ReplayFrames* frames_;
    size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

  // Filled by the reader, in rising frame order.
  void Add(long long frame, FrameInput in) { lines_.emplace_back(frame, std::move(in)); }
  void SetCount(long long frames) { count_ = frames; }

 private:
  std::vector<std::pair<long long, FrameInput>> lines_;
  long long count_ = 0;
};

// One saved value as the store holds it.
struct SavedValue {
  bool isInt = true;
  long long intValue = 0;
  std::string text;
  bool operator==(const SavedValue&) const = default;
};
using Saves = std::map<std::string, SavedValue>;

struct Replay {
  int version = kReplayVersion;
  std::string build, digest, scene, lang, host, date;
  std::string utc;    // the device's clock in UTC at the start (empty in older recordings)
  std::string daily;  // the day of the daily dive the run began with (--daily), or empty
  std::string model, os, language, uniqueId;
  unsigned long long seed = 1;
  int screenW = 1080, screenH = 1920;
  sw::ScreenInsets insets;  // at the start
  std::vector<std::string> sets;
  Saves saves;          // at the start
  ReplayFrames frames;  // frames[i] is frame i + 1
  // How the recording ended.
  std::string endScene;
  Saves endSaves;
};

// The build's name and the digest of the scene data it plays: a replay made with other scene
// data is a different game.
std::string BuildName();
// The digest of the engine's and the game's logic sources this build was made from.
std::string LogicDigest();
std::string SceneDataDigest(const std::string& scenesDir);

// The store's values now.
Saves CurrentSaves();
// The daily board's own saves (the player's id and secret token among them) are no part of a
// run: never written into a replay, which the board may serve to everyone, nor compared.
bool IsBoardSave(const std::string& key);
// The store's values now as a replay keeps them: without the board's.
Saves ReplaySaves();
// Puts `saves` into the store (a fresh in-memory one, for a replay).
void RestoreSaves(const Saves& saves);

// Reads a replay. False with one line in `error`: the file and what is wrong with it.
bool LoadReplay(const std::string& file, Replay& out, std::string* error);
bool ParseReplay(const std::string& text, const std::string& file, Replay& out, std::string* error);

// The options a replay's run is played with: the recorded seed, scene, language, overrides and
// screen, and an in-memory store, so that the player's own saves are never touched.
Options ReplayOptions(const Options& commandLine, const Replay& r);

// Checks the replay against this build. False with the reason; `warning` is set instead when the
// command line asked to play a mismatched replay regardless.
bool CheckReplayBuild(const Replay& r, const std::string& file, const std::string& scenesDir,
                      bool anyway, std::string* error, std::string* warning);

// The start of a run from --replay FILE: the replay read and checked against this build, and
// the options it is played with in `o`. False after one line on stderr (exit status 2); a
// mismatch played regardless is a warning there.
bool OpenReplay(const Options& commandLine, const std::string& exe, Replay& replay, Options& o);

// Writes a replay as the run goes: the header at once, each frame's line as it is played (only
// frames that bring something new), and the end line when the run is over.
class ReplayRecorder {
 public:
  // `host` names the host the run talks to ("dev" or "recording"). False with `error` when the
  // file cannot be written.
  bool Open(const std::string& file, const Options& o, const std::string& host, std::string* error);
  // The same replay kept in memory, for Text once it is finished.
  void OpenInMemory(const Options& o, const std::string& host);
  bool active() const { return out_.is_open() || memory_; }
  void Frame(long long frame, const FrameInput& in);
  void Finish(long long frames);
  // What an in-memory recording wrote (the whole replay once it is finished).
  std::string Text() const { return text_.str(); }

 private:
  void Header(const Options& o, const std::string& host);
  void Line(const nlohmann::ordered_json& j);
  std::ofstream out_;
  std::ostringstream text_;
  bool memory_ = false;
  std::string file_;
  sw::InputFrame lastPointer_;
  long long lastLine_ = 0;
  bool failed_ = false;
};

// What a replayed run ended with, checked against what the recording ended with (the board's
// saves aside). Empty when they agree, else one line saying where they part.
std::string CompareEnd(const Replay& r, const std::string& scene, const Saves& saves,
                       long long frames);

// The saves as JSON (the replay's form): {"key": 3, "name": "text"}.
nlohmann::ordered_json SavesJson(const Saves& s);

}  // namespace seaward
