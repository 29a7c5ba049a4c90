/*
 * Writes a run down as lines of JSON and reads them back, strictly checked, so that the run can be
 * played again and its end compared. ReplayRecorder writes a header, then a line for a frame that
 * brings something new, then an end line; ParseReplay expects that order and fills a Replay, which
 * makes the frames between lines on demand. OpenReplay joins loading, the digest check and the
 * options of the replayed run. The saves come from the one store behind sw::Prefs, so the header
 * must be written before the run changes them, and Finish called while the end state still stands.
 */
#include "replay.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>

#include "logic_digest.h"
#include "platform/base/file_io.h"
#include "platform/base/md5.h"
#include "platform/device/device.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/save/settings_store.h"
#include "platform/scene/scene_loader.h"

#ifndef SEAWARD_BUILD
// Used when the build sets no name of its own. The name only informs: whether a replay fits is
// decided by the digest.
#define SEAWARD_BUILD "dev"
#endif

namespace seaward {

using OJson = nlohmann::ordered_json;
using Json = nlohmann::json;

std::string LogicDigest() { return SEAWARD_LOGIC_DIGEST; }

std::string BuildName() { return std::string("seaward ") + SEAWARD_BUILD; }

// Joins the logic digest with the relative path and the MD5 of each .json file under the folder,
// then hashes the whole. Changed logic or a changed, renamed, added or removed scene file
// therefore gives another digest. A folder that cannot be opened adds nothing, which leaves the
// logic alone to be hashed.
std::string SceneDataDigest(const std::string& scenesDir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(scenesDir, ec); !ec && it != fs::end(it);
       it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  // Directory iteration has no fixed order; without the sort the same files could give different
  // digests on two machines.
  std::sort(files.begin(), files.end());
  std::string all = LogicDigest();
  for (const fs::path& f : files) {
    std::vector<uint8_t> bytes;
    std::string why;
    // The path is taken relative to the folder and with forward slashes, so that neither where the
    // game is installed nor the platform's separator changes the digest.
    all += "\n" + f.lexically_relative(scenesDir).generic_string() + "\n";
    if (sw::ReadWholeFile(f.string(), &bytes, &why))
      all += sw::Md5Hex({(const char*)bytes.data(), bytes.size()});
  }
  return sw::Md5Hex(all);
}

Saves CurrentSaves() {
  Saves s;
  for (const sw::SettingsEntry& e : sw::Prefs::store().List())
    // The daily board's saves (the player's token among them) are no part of a run, and a
    // replay of a top run is served to everyone.
    if (e.key.rfind("board.", 0) != 0) s[e.key] = SavedValue{e.isInt, e.intValue, e.textValue};
  return s;
}

// rfind with position 0 matches at the start of the key only: "board.x" is a board save,
// "my.board.x" is not.
bool IsBoardSave(const std::string& key) { return key.rfind("board.", 0) == 0; }

Saves ReplaySaves() {
  Saves s = CurrentSaves();
  std::erase_if(s, [](const auto& kv) { return IsBoardSave(kv.first); });
  return s;
}

// Overwrites the keys in `saves` and removes nothing: a key the store already holds and `saves`
// lacks stays. An exact start therefore needs a fresh store.
void RestoreSaves(const Saves& saves) {
  sw::SettingsStore& store = sw::Prefs::store();
  auto hook = std::move(store.onWrite);  // the start's values are no writes of the run
  // Moving the hook out need not leave it empty, so it is cleared before the first value is set.
  store.onWrite = nullptr;
  for (const auto& [key, v] : saves) {
    if (v.isInt)
      store.SetInt(key, int(v.intValue));
    else
      store.SetString(key, v.text);
  }
  store.onWrite = std::move(hook);
}

// The JSON type carries the kind of the value: 3 is a number and "3" a text, and ReadSaves tells
// them apart by that alone.
OJson SavesJson(const Saves& s) {
  OJson j = OJson::object();
  for (const auto& [key, v] : s) {
    if (v.isInt)
      j[key] = v.intValue;
    else
      j[key] = v.text;
  }
  return j;
}

// ---- reading ----

namespace {

// Where the reading stands, and where its one error goes. `file` is a reference, so the name must
// outlive the Reader.
struct Reader {
  const std::string& file;
  int line = 0;
  std::string* error;
  bool Fail(const std::string& what) {
    *error = file + (line ? ":" + std::to_string(line) : std::string()) + ": " + what;
    return false;
  }
};

// The field of the other kind is set to 0 or empty, because SavedValue's equality compares all its
// fields. Fractions, booleans and null are refused. On failure `out` may already hold some of the
// entries.
bool ReadSaves(const Json& j, Saves& out, Reader& r, const char* what) {
  if (!j.is_object()) return r.Fail(std::string("\"") + what + "\" must be an object");
  for (const auto& [key, v] : j.items()) {
    if (v.is_number_integer())
      out[key] = SavedValue{true, v.get<long long>(), ""};
    else if (v.is_string())
      out[key] = SavedValue{false, 0, v.get<std::string>()};
    else
      return r.Fail(std::string("\"") + what + "\": the value of \"" + key +
                    "\" is neither a whole number nor a text");
  }
  return true;
}

// An optional key that is absent leaves `out` as it was and succeeds, but one that is present with
// another type fails all the same.
bool Str(const Json& h, const char* key, std::string& out, Reader& r, bool required = true) {
  auto it = h.find(key);
  if (it == h.end())
    return required ? r.Fail(std::string("the header has no \"") + key + "\"") : true;
  if (!it->is_string()) return r.Fail(std::string("\"") + key + "\" must be a text");
  out = it->get<std::string>();
  return true;
}

// The range is checked as long long before the values are narrowed to int, so a huge number is
// refused and not cut down to a plausible one.
bool ReadInsets(const Json& v, sw::ScreenInsets& out, Reader& r) {
  if (!v.is_array() || v.size() != 4)
    return r.Fail("\"insets\" must be [left, top, right, bottom] pixels");
  for (const Json& n : v)
    if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 16384)
      return r.Fail("\"insets\" must be [left, top, right, bottom] pixels");
  out = {v[0].get<int>(), v[1].get<int>(), v[2].get<int>(), v[3].get<int>()};
  return true;
}

bool ReadHeader(const Json& h, Replay& out, Reader& r) {
  // A field the recorder starts to write must be added here too, or the game refuses its own
  // recordings.
  static const std::set<std::string> known{"seaward_replay", "build",  "digest", "seed", "scene",
                                           "lang",           "screen", "sets",   "host", "device",
                                           "saves",          "daily",  "insets"};
  for (const auto& [key, v] : h.items())
    if (!known.count(key)) return r.Fail("the header has an unknown field \"" + key + "\"");
  if (!Str(h, "build", out.build, r) || !Str(h, "digest", out.digest, r) ||
      !Str(h, "scene", out.scene, r) || !Str(h, "lang", out.lang, r) ||
      !Str(h, "host", out.host, r))
    return false;
  if (out.host != "dev" && out.host != "recording")
    return r.Fail("\"host\" must be \"dev\" or \"recording\", not \"" + out.host + "\"");
  // The JSON parser marks a whole number without a minus sign as unsigned, so -1 and 1.5 both fail
  // here, while the full unsigned 64-bit range is accepted.
  auto seed = h.find("seed");
  if (seed == h.end() || !seed->is_number_unsigned())
    return r.Fail("the header needs a \"seed\" (a whole number, 0 or more)");
  out.seed = seed->get<unsigned long long>();
  auto screen = h.find("screen");
  if (screen == h.end() || !screen->is_array() || screen->size() != 2 ||
      !(*screen)[0].is_number_integer() || !(*screen)[1].is_number_integer() ||
      (*screen)[0].get<long long>() < 16 || (*screen)[1].get<long long>() < 16 ||
      (*screen)[0].get<long long>() > 16384 || (*screen)[1].get<long long>() > 16384)
    return r.Fail("the header needs a \"screen\" [W, H] of 16 to 16384 pixels");
  out.screenW = (*screen)[0].get<int>();
  out.screenH = (*screen)[1].get<int>();
  // Optional, since the recorder leaves the insets out when they are all zero; the defaults in
  // `out` then stand.
  if (auto insets = h.find("insets"); insets != h.end())
    if (!ReadInsets(*insets, out.insets, r)) return false;
  auto sets = h.find("sets");
  if (sets != h.end()) {
    if (!sets->is_array()) return r.Fail("\"sets\" must be a list of texts");
    for (const Json& s : *sets) {
      if (!s.is_string()) return r.Fail("\"sets\" must be a list of texts");
      out.sets.push_back(s.get<std::string>());
    }
  }
  auto device = h.find("device");
  if (device == h.end() || !device->is_object()) return r.Fail("the header needs a \"device\"");
  if (!Str(*device, "model", out.model, r) || !Str(*device, "os", out.os, r) ||
      !Str(*device, "language", out.language, r) || !Str(*device, "id", out.uniqueId, r) ||
      !Str(*device, "date", out.date, r) || !Str(*device, "utc", out.utc, r, false))
    return false;
  // Optional as well: the recorder writes the day only for a run that has one, and an empty day
  // means none.
  if (!Str(h, "daily", out.daily, r, false)) return false;
  if (!out.daily.empty() && !IsDay(out.daily))
    return r.Fail("\"daily\" must be a day as YYYY-MM-DD, not \"" + out.daily + "\"");
  auto saves = h.find("saves");
  if (saves == h.end()) return r.Fail("the header has no \"saves\"");
  return ReadSaves(*saves, out.saves, r, "saves");
}

// True and false are refused, since the parser does not count a boolean as an integer.
bool Flag(const Json& v) { return v.is_number_integer() && (v == 0 || v == 1); }

// Fills `in` from one line. The caller presets the held state and the position of the pointer,
// which remain when the line has no "p", and passes `frame` as 0, which is how a missing "f" is
// noticed.
bool ReadFrame(const Json& j, long long& frame, FrameInput& in, Reader& r) {
  for (const auto& [key, v] : j.items()) {
    if (key == "f") {
      if (!v.is_number_integer() || v.get<long long>() < 1 || v.get<long long>() > 100000000)
        return r.Fail("\"f\" must be a frame number from 1");
      frame = v.get<long long>();
    } else if (key == "p") {
      if (!v.is_array() || v.size() != 5 || !Flag(v[0]) || !Flag(v[1]) || !Flag(v[2]) ||
          !v[3].is_number() || !v[4].is_number())
        return r.Fail("\"p\" must be [pressed, released, held, x, y]");
      in.input.pointerPressed = v[0] == 1;
      in.input.pointerReleased = v[1] == 1;
      in.input.pointerHeld = v[2] == 1;
      in.input.pointerPos = {v[3].get<float>(), v[4].get<float>()};
    } else if (key == "k") {
      if (!v.is_array()) return r.Fail("\"k\" must be a list of [NAME, 1 or 0]");
      for (const Json& k : v) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_string() || !Flag(k[1]))
          return r.Fail("\"k\" must be a list of [NAME, 1 or 0]");
        // The order in the list is kept: a press and a release of the same key mean something else
        // the other way round.
        in.input.keys.push_back({k[0].get<std::string>(), k[1] == 1});
      }
    } else if (key == "focus") {
      if (v != "lost" && v != "back") return r.Fail("\"focus\" must be \"lost\" or \"back\"");
      in.focus = v == "lost" ? -1 : 1;
    } else if (key == "screen") {
      if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() ||
          !v[1].is_number_integer() || v[0].get<long long>() < 1 || v[1].get<long long>() < 1 ||
          v[0].get<long long>() > 16384 || v[1].get<long long>() > 16384)
        return r.Fail("\"screen\" must be [W, H] pixels");
      in.screenW = v[0].get<int>();
      in.screenH = v[1].get<int>();
    } else if (key == "insets") {
      if (!ReadInsets(v, in.insets, r)) return false;
      in.insetsChanged = true;
    } else if (key == "click") {
      if (!v.is_array()) return r.Fail("\"click\" must be a list of object paths");
      for (const Json& c : v) {
        if (!c.is_string()) return r.Fail("\"click\" must be a list of object paths");
        in.clicks.push_back(c.get<std::string>());
      }
    } else if (key == "host") {
      if (!v.is_array()) return r.Fail("\"host\" must be a list of [OPERATION, TEXT]");
      for (const Json& m : v) {
        if (!m.is_array() || m.size() != 2 || !m[0].is_string() || !m[1].is_string() ||
            (m[0] != "GetAndroidMsg" && m[0] != "CustomReward"))
          return r.Fail("\"host\" must be a list of [GetAndroidMsg or CustomReward, TEXT]");
        in.hosts.push_back({m[0].get<std::string>(), m[1].get<std::string>()});
      }
    } else if (key == "moment") {
      // A scripted run's moments (touch, hearts, page), so that it can be watched in a window.
      if (!v.is_array()) return r.Fail("\"moment\" must be a list of texts");
      for (const Json& m : v) {
        if (!m.is_string()) return r.Fail("\"moment\" must be a list of texts");
        in.moments.push_back(m.get<std::string>());
      }
    } else {
      return r.Fail("a frame line has an unknown field \"" + key + "\"");
    }
  }
  // The range check above lets no 0 through, so 0 can only mean that "f" was absent.
  if (!frame) return r.Fail("a frame line needs its frame number \"f\"");
  return true;
}

// A stretch longer than any recording leaves without a line.
bool Quiet(Reader& r, long long from, long long to) {
  return r.Fail("frames " + std::to_string(from + 1) + " to " + std::to_string(to) +
                " have no line: a recording writes one at least every " +
                std::to_string(ReplayFrames::kMostQuiet) +
                " frames, so the file cannot hold the frames it says it played");
}

}  // namespace

// Goes through the text line by line as header, frames, end, and stops at the first fault. `out`
// is reset at the start but filled on the way, so after a failure it may hold part of a replay and
// must not be played.
bool ParseReplay(const std::string& text, const std::string& file, Replay& out,
                 std::string* error) {
  Reader r{file, 0, error};
  out = Replay{};
  if (text.empty()) return r.Fail("empty, not a replay");
  std::istringstream in(text);
  std::string line;
  bool ended = false;
  long long lastFrame = 0, endFrames = 0;
  // The pointer as the last frame line left it. Only its held state and position are carried over
  // to the next line.
  sw::InputFrame pointer;
  while (std::getline(in, line)) {
    ++r.line;
    if (ended) return r.Fail("a line after the end line");
    // The last argument turns exceptions off: text that is not JSON comes back as a discarded
    // value, tested on the next line.
    Json j = Json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return r.Fail("not a JSON object");
    if (r.line == 1) {
      auto v = j.find("seaward_replay");
      if (v == j.end()) return r.Fail("not a replay (no \"seaward_replay\" version)");
      if (!v->is_number_integer() || v->get<long long>() < 1)
        return r.Fail("the version must be a whole number from 1");
      // The version is judged before the header's other fields, so a file from a newer game is
      // reported as such and not as one with an unknown field.
      if (v->get<long long>() > kReplayVersion)
        return r.Fail("version " + std::to_string(v->get<long long>()) +
                      " comes from a newer game; this one reads up to version " +
                      std::to_string(kReplayVersion));
      if (v->get<long long>() < 2)
        return r.Fail(
            "recorded on the old clock (version 1, a time step measured every frame); this game "
            "plays one fixed step and would not play the same run: record it again");
      out.version = v->get<int>();
      if (!ReadHeader(j, out, r)) return false;
      continue;
    }
    if (j.contains("end")) {
      const Json& e = j["end"];
      // Equal to the last frame is allowed: the run may have ended on a frame that has a line.
      // Less would mean lines beyond the end of the run.
      if (!e.is_number_integer() || e.get<long long>() < lastFrame || e.get<long long>() < 0 ||
          e.get<long long>() > 100000000)
        return r.Fail("\"end\" must be the number of frames played, at least the last frame's");
      endFrames = e.get<long long>();
      // The stretch after the last line counts too. With the last line at frame 100, an end of
      // 36100 is accepted and 36101 is refused, kMostQuiet being 36000.
      if (endFrames - lastFrame > ReplayFrames::kMostQuiet) return Quiet(r, lastFrame, endFrames);
      for (const auto& [key, v] : j.items())
        if (key != "end" && key != "scene" && key != "saves")
          return r.Fail("the end line has an unknown field \"" + key + "\"");
      if (!j.contains("scene") || !j["scene"].is_string())
        return r.Fail("the end line needs the \"scene\" the run ended in");
      out.endScene = j["scene"].get<std::string>();
      if (!j.contains("saves")) return r.Fail("the end line needs the \"saves\"");
      if (!ReadSaves(j["saves"], out.endSaves, r, "saves")) return false;
      ended = true;
      continue;
    }
    FrameInput f;
    // A line without "p" means that the pointer did not change, so the frame starts from what the
    // previous line left.
    f.input.pointerHeld = pointer.pointerHeld;
    f.input.pointerPos = pointer.pointerPos;
    long long frame = 0;
    if (!ReadFrame(j, frame, f, r)) return false;
    // Strictly rising, so a repeated frame fails too. ReplayFrames searches its lines by halving
    // and relies on this order.
    if (frame <= lastFrame) return r.Fail("frame " + std::to_string(frame) + " is out of order");
    // Between recorded frames the pointer stays as it was.
    if (!j.contains("p")) f.input.pointerPressed = f.input.pointerReleased = false;
    // Must come before the frame is moved into `out.frames` below.
    pointer = f.input;
    if (frame - lastFrame > ReplayFrames::kMostQuiet) return Quiet(r, lastFrame, frame);
    lastFrame = frame;
    out.frames.Add(frame, std::move(f));
  }
  // What follows concerns the whole file, so the error names no line.
  r.line = 0;
  if (!ended)
    return r.Fail("truncated: it has no end line (the recording stopped before the run ended)");
  // The recorder ends each line with a newline, so a last line without one was not written to its
  // end, even if it happens to parse.
  if (!text.empty() && text.back() != '\n') return r.Fail("truncated: the last line is cut");
  // The count comes from the end line and not from the last frame line, because the run may have
  // gone on quietly after it.
  out.frames.SetCount(endFrames);
  return true;
}

// Finds the last line at or before the frame. With lines for frames 1, 5 and 9, index 6 is frame
// 7: the search stops at 9, the line before it is 5, and the result has only the held state and
// position of 5. Presses, keys, clicks and the other events belong to their own frame and are not
// repeated. The index is not checked against size().
FrameInput ReplayFrames::operator[](size_t i) const {
  const long long frame = (long long)i + 1;
  auto after = std::upper_bound(lines_.begin(), lines_.end(), frame,
                                [](long long f, const auto& line) { return f < line.first; });
  // Before the first line nothing has happened yet, so the frame is an empty one.
  if (after == lines_.begin()) return FrameInput{};
  const auto& [at, in] = *(after - 1);
  if (at == frame) return in;
  FrameInput f;
  f.input.pointerHeld = in.input.pointerHeld;
  f.input.pointerPos = in.input.pointerPos;
  return f;
}

bool LoadReplay(const std::string& file, Replay& out, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!sw::ReadWholeFile(file, &bytes, &why)) return *error = file + ": " + why, false;
  return ParseReplay(std::string(bytes.begin(), bytes.end()), file, out, error);
}

bool OpenReplay(const Options& cl, const std::string& exe, Replay& replay, Options& o) {
  std::string err, warning;
  // The digest is checked only when the file could be read; either step leaves its reason in
  // `err`.
  if (!LoadReplay(cl.replayFile, replay, &err) ||
      !CheckReplayBuild(replay, cl.replayFile, sw::SceneLibrary::Locate(exe), cl.replayAnyway, &err,
                        &warning)) {
    std::cerr << "seaward: " << err << "\n";
    return false;
  }
  if (!warning.empty()) std::cerr << "seaward: warning: " << warning << "\n";
  o = ReplayOptions(cl, replay);
  return true;
}

// Starts from the command line, so whatever is not set here, such as how the run is shown, stays
// the player's choice. The starting saves and insets are not carried over; they remain in the
// replay.
Options ReplayOptions(const Options& cl, const Replay& r) {
  Options o = cl;
  o.seed = r.seed;
  o.scene = r.scene;
  o.lang = r.lang;
  o.sets = r.sets;
  o.screenWidth = r.screenW;
  o.screenHeight = r.screenH;
  o.storeInMemory = true;
  // An older recording has no UTC clock: its local one stands in, as it did then.
  o.device = sw::DeviceInfo{r.model,   r.os,      r.language, r.uniqueId,
                            r.screenW, r.screenH, r.date,     r.utc.empty() ? r.date : r.utc};
  o.daily = r.daily;
  // Includes the quiet frames, so the run is as long as the recorded one.
  o.frames = (long long)r.frames.size();
  o.host = r.host;
  return o;
}

// Compares digests alone: a build with another name but the same logic and scenes plays the replay
// without a word.
bool CheckReplayBuild(const Replay& r, const std::string& file, const std::string& scenesDir,
                      bool anyway, std::string* error, std::string* warning) {
  const std::string here = SceneDataDigest(scenesDir);
  if (r.digest == here) return true;
  const std::string what = file + ": recorded with other game logic or scene data (" + r.build +
                           ", digest " + r.digest + "; this build plays " + here + ")";
  if (!anyway) {
    *error = what + "; it would not play the same run (--replay-anyway plays it regardless)";
    return false;
  }
  *warning = what + "; playing it regardless, the run may go differently";
  return true;
}

// Looks at the frame count, then the scene, then the saves, and reports the first difference only.
std::string CompareEnd(const Replay& r, const std::string& scene, const Saves& saves,
                       long long frames) {
  if (frames != (long long)r.frames.size())
    return "the recording played " + std::to_string(r.frames.size()) + " frames, the replay " +
           std::to_string(frames);
  if (scene != r.endScene)
    return "the recording ended in " + r.endScene + ", the replay in " + scene;
  // The keys of both sides are joined, so a save missing from either one is found. The set is
  // sorted, which makes the save that is reported the same each time.
  std::set<std::string> keys;
  for (const auto& [k, v] : saves) keys.insert(k);
  for (const auto& [k, v] : r.endSaves) keys.insert(k);
  for (const std::string& k : keys) {
    if (IsBoardSave(k)) continue;
    auto a = r.endSaves.find(k), b = saves.find(k);
    if (a == r.endSaves.end() || b == saves.end() || !(a->second == b->second)) {
      // Texts are shown in quotes, so a number 3 and a text "3", which count as different, also
      // look different.
      auto show = [](const Saves& s, const std::string& key) {
        auto it = s.find(key);
        if (it == s.end()) return std::string("nothing");
        return it->second.isInt ? std::to_string(it->second.intValue)
                                : "\"" + it->second.text + "\"";
      };
      return "the saved \"" + k + "\" is " + show(r.endSaves, k) + " in the recording, " +
             show(saves, k) + " in the replay";
    }
  }
  return "";
}

// ---- writing ----

bool ReplayRecorder::Open(const std::string& file, const Options& o, const std::string& host,
                          std::string* error) {
  file_ = file;
  // Binary mode keeps the newlines as they are, so the file has the same line endings on each
  // platform.
  out_.open(file, std::ios::binary | std::ios::trunc);
  if (!out_) return *error = "cannot write the replay " + file, false;
  Header(o, host);
  return !failed_;
}

void ReplayRecorder::OpenInMemory(const Options& o, const std::string& host) {
  text_.str("");
  // Set before Header, because Line picks its target by this flag.
  memory_ = true;
  Header(o, host);
}

// Takes the screen, the clock and the saves as they are at this moment, not from the options, so
// it belongs before the first frame.
void ReplayRecorder::Header(const Options& o, const std::string& host) {
  const sw::DeviceInfo& d = sw::Device::info();
  OJson h;
  h["seaward_replay"] = kReplayVersion;
  h["build"] = BuildName();
  h["digest"] = SceneDataDigest(sw::SceneLibrary::dir());
  h["seed"] = o.seed;
  h["scene"] = o.scene;
  h["lang"] = o.lang;
  h["screen"] = {d.screenWidth, d.screenHeight};
  if (const sw::ScreenInsets& i = sw::Screen::insets(); !(i == sw::ScreenInsets{}))
    h["insets"] = {i.left, i.top, i.right, i.bottom};
  h["sets"] = o.sets;
  h["host"] = host;
  if (!o.daily.empty()) h["daily"] = o.daily;  // the day's tower it dives, whatever the clock
  h["device"] = {{"model", d.model},
                 {"os", d.operatingSystem},
                 {"language", d.systemLanguage},
                 {"id", d.uniqueId},
                 {"date", sw::Device::LocalDateTime()},
                 {"utc", sw::Device::UtcDateTime()}};
  h["saves"] = SavesJson(ReplaySaves());
  Line(h);
}

// Writes one record per line; dump() without an indent escapes line breaks inside texts, so a
// saved text cannot split a record. Memory goes before the file when both are in use.
void ReplayRecorder::Line(const nlohmann::ordered_json& j) {
  if (memory_) {
    text_ << j.dump() << "\n";
    return;
  }
  if (!out_.is_open()) return;
  out_ << j.dump() << "\n";
  out_.flush();  // a crash keeps what was played so far (and the file says it is cut short)
  // `failed_` keeps the message to one, however many lines are lost afterwards.
  if (!out_ && !failed_) {
    failed_ = true;
    std::fprintf(stderr, "seaward: cannot write the replay %s\n", file_.c_str());
  }
}

// Builds the line field by field and notes in `news` whether it says anything. The names and
// shapes must match what ReadFrame accepts, which refuses a field it does not know.
void ReplayRecorder::Frame(long long frame, const FrameInput& in) {
  if (!active()) return;
  OJson j;
  j["f"] = frame;
  bool news = false;
  const sw::InputFrame& p = in.input;
  // A press or a release is an event and is written whenever it occurs; the held state and
  // position only when they change. Pressed at frame 10, held still and released at 20, the
  // pointer gives lines for 10 and 20, and the reader fills in 11 to 19.
  if (p.pointerPressed || p.pointerReleased || p.pointerHeld != lastPointer_.pointerHeld ||
      p.pointerPos.x != lastPointer_.pointerPos.x || p.pointerPos.y != lastPointer_.pointerPos.y) {
    j["p"] = {int(p.pointerPressed), int(p.pointerReleased), int(p.pointerHeld), p.pointerPos.x,
              p.pointerPos.y};
    news = true;
  }
  if (!p.keys.empty()) {
    OJson keys = OJson::array();
    for (const sw::KeyEvent& k : p.keys) keys.push_back({k.name, int(k.down)});
    j["k"] = keys;
    news = true;
  }
  if (in.focus) {
    j["focus"] = in.focus < 0 ? "lost" : "back";
    news = true;
  }
  // 0 stands for an unchanged size, so such a frame writes none.
  if (in.screenW > 0) {
    j["screen"] = {in.screenW, in.screenH};
    news = true;
  }
  if (in.insetsChanged) {
    j["insets"] = {in.insets.left, in.insets.top, in.insets.right, in.insets.bottom};
    news = true;
  }
  if (!in.clicks.empty()) {
    j["click"] = in.clicks;
    news = true;
  }
  if (!in.hosts.empty()) {
    OJson hosts = OJson::array();
    for (const auto& [op, text] : in.hosts) hosts.push_back({op, text});
    j["host"] = hosts;
    news = true;
  }
  if (!in.moments.empty()) {
    j["moment"] = in.moments;
    news = true;
  }
  lastPointer_ = p;
  // Only the pointer is compared with the next frame; the keys have already been written.
  lastPointer_.keys.clear();
  // A quiet run still writes a line now and then: the reader refuses longer silences.
  if (news || frame - lastLine_ >= ReplayFrames::kMostQuiet) {
    // After 36000 frames without news this is just {"f":36000}. The gap is then exactly
    // kMostQuiet, the longest the reader takes.
    Line(j);
    lastLine_ = frame;
  }
}

// `frames` must not be less than the last frame written, or the reader refuses the file. A second
// call does nothing, since the recorder is no longer active.
void ReplayRecorder::Finish(long long frames) {
  if (!active()) return;
  OJson j;
  j["end"] = frames;
  j["scene"] = sw::World::Get().activeScene();
  j["saves"] = SavesJson(ReplaySaves());
  Line(j);
  // Only after the end line, which Line would otherwise not put in memory. The text itself stays
  // for Text().
  memory_ = false;
  if (out_.is_open()) out_.close();
}

}  // namespace seaward
