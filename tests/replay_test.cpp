// A run written down as a replay plays again to the same trace, the same end and the same saves;
// a replay that is broken or made with other scene data says so in one line and changes nothing.
#include "app/replay.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop.h"
#include "app/options.h"
#include "platform/save/settings_store.h"
#include "platform/time/time.h"
#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using seaward::test::ReadFile;
using seaward::test::RunGame;
using seaward::test::TempDir;
using seaward::test::WriteFile;

// A dive with a crouch, a jump, a pickup touched and two steering taps, then a second one.
const char* kScript =
    "100 down 540 900\n130 up\n150 touch powerup\n160 tap 900 900\n190 tap 100 900\n"
    "520 key Space down\n540 key Space up\n560 tap 100 300\n";

// Plays kScript headless for 900 frames in a process of its own and returns the replay's text. The
// replay, the trace and the saves stay in `dir` under fixed names that the tests open again. A
// failed run is reported without stopping the test, so callers check that the text is not empty.
std::string Record(const fs::path& dir, const std::vector<std::string>& extra = {}) {
  WriteFile(dir / "in.txt", kScript);
  std::vector<std::string> args{"--headless",
                                "--scene",
                                "GAMEPLAY",
                                "--input",
                                (dir / "in.txt").string(),
                                "--frames",
                                "900",
                                "--record",
                                (dir / "run.replay").string(),
                                "--trace",
                                (dir / "recorded.jsonl").string(),
                                "--data-dir",
                                (dir / "data").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto o = RunGame(args);
  EXPECT_EQ(o.status, 0) << o.command << "\n" << o.err;
  return ReadFile(dir / "run.replay");
}

// Reads the whole store into a map by key. A store that can't be opened gives an empty map, which
// the callers' checks on size or keys then turn into a failure.
std::map<std::string, sw::SettingsEntry> StoreAt(const fs::path& dir) {
  std::string report;
  auto store = sw::SettingsStore::Open(dir.string(), &report);
  std::map<std::string, sw::SettingsEntry> out;
  if (!store) return out;
  for (const sw::SettingsEntry& e : store->List()) out[e.key] = e;
  return out;
}

TEST(Replays, AHeadlessRunReplaysToTheSameTraceAndSaves) {
  const fs::path dir = TempDir("same");
  // Saves from earlier games are part of the run: the replay starts from them.
  {
    // The inner scope lets go of the store before the game opens the same directory.
    std::string report;
    auto store = sw::SettingsStore::Open((dir / "data").string(), &report);
    ASSERT_TRUE(store) << report;
    store->SetInt("progress", 2);
    store->SetInt("diamonds", 7);
  }
  // A recording without this option carries seed 1, so 5 shows that the given seed is the one
  // written down.
  const std::string replay = Record(dir, {"--seed", "5"});
  ASSERT_FALSE(replay.empty());
  // No seed, scene, input or saves are passed: the replay must bring them all itself.
  const auto o = RunGame({"--headless", "--replay", (dir / "run.replay").string(), "--trace",
                          (dir / "replayed.jsonl").string()});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string recorded = ReadFile(dir / "recorded.jsonl");
  // Two empty traces would be equal as well, so the recorded one must first show that the player
  // did something.
  EXPECT_GT(seaward::test::Events(seaward::test::ParseTrace(recorded), "player").size(), 4u);
  EXPECT_EQ(recorded, ReadFile(dir / "replayed.jsonl"));

  // The replay's end line holds what the real store holds after the run.
  seaward::Replay r;
  std::string err;
  ASSERT_TRUE(seaward::ParseReplay(replay, "run.replay", r, &err)) << err;
  EXPECT_EQ(r.seed, 5u);
  // `saves` is what the run started from and `endSaves` what it left; the progress of 2 put in the
  // store above must be in the first.
  EXPECT_EQ(r.saves.at("progress").intValue, 2);
  const auto saved = StoreAt(dir / "data");
  // The sizes are compared first because the loop walks only the replay's keys and would miss one
  // that only the store has.
  ASSERT_EQ(saved.size(), r.endSaves.size());
  for (const auto& [key, v] : r.endSaves) {
    ASSERT_TRUE(saved.count(key)) << key;
    EXPECT_EQ(saved.at(key).intValue, v.intValue) << key;
  }
}

// The window steps by measured frame time and hands the game whatever the player did; the
// replay of it, headless, must end where the window ended with the saves the window left.
TEST(Replays, ARunPlayedInTheWindowReplaysHeadlessToTheSameEndAndSaves) {
  const fs::path dir = TempDir("window");
  // No frame count is set: the run lasts until the player thread below sends the quit event.
  seaward::Options o;
  o.scene = "GAMEPLAY";
  o.dataDir = (dir / "data").string();
  o.recordFile = (dir / "window.replay").string();

  std::atomic<bool> done{false};
  // RunDesktop keeps this thread until the window closes, so the player has to act from another
  // one, through SDL's event queue as real input would.
  std::thread player([&done] {
    // Waits on the game's frame count rather than on the clock, so the input lands near the same
    // frames on a slow machine. It gives up after 60 s, or as soon as the window is done, so the
    // join below can't hang.
    auto until = [&done](int64_t frame) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!done && sw::Time::frameCount() < frame && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    auto key = [](Uint32 type) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = SDLK_SPACE;
      SDL_PushEvent(&e);
    };
    auto click = [](Uint32 type, int x, int y) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
      SDL_PushEvent(&e);
    };
    until(120);
    key(SDL_KEYDOWN);
    until(140);
    key(SDL_KEYUP);
    until(170);
    click(SDL_MOUSEBUTTONDOWN, 350, 300);
    until(180);
    click(SDL_MOUSEBUTTONUP, 350, 300);
    // Quitting no sooner than frame 420 is what lets the test ask for at least 420 recorded
    // frames.
    until(420);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  const int status = seaward::RunDesktop(o, SEAWARD_BINARY);
  // Set even when the window failed to open, so that the thread's remaining waits end at once.
  done = true;
  player.join();
  ASSERT_EQ(status, 0);

  seaward::Replay r;
  std::string err;
  ASSERT_TRUE(seaward::LoadReplay(o.recordFile, r, &err)) << err;
  EXPECT_GE(r.frames.size(), 420u);
  bool jumped = false;
  // Looks for the release of Space, the later of the two key events, as proof that the window's
  // input reached the recorded frames.
  for (const seaward::FrameInput& f : r.frames)
    for (const sw::KeyEvent& k : f.input.keys) jumped = jumped || (k.name == "Space" && !k.down);
  EXPECT_TRUE(jumped);

  const auto saved = StoreAt(dir / "data");
  EXPECT_FALSE(saved.empty());
  EXPECT_EQ(saved.size(), r.endSaves.size());
  for (const auto& [key, v] : r.endSaves) EXPECT_EQ(saved.at(key).intValue, v.intValue) << key;

  const auto replayed = RunGame(
      {"--headless", "--replay", o.recordFile, "--trace", (dir / "replayed.jsonl").string()});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  const auto trace = seaward::test::ParseTrace(ReadFile(dir / "replayed.jsonl"));
  bool jumpedAgain = false;
  // The same key must do its work in the replay: the headless run has to report the player's jump,
  // not merely end with the right saves.
  for (const auto& l : seaward::test::Events(trace, "player"))
    jumpedAgain = jumpedAgain || l.value("event", "") == "OnJump";
  EXPECT_TRUE(jumpedAgain);
}

TEST(Replays, AWindowReplayChecksItsEndAsAHeadlessOneDoes) {
  const fs::path dir = TempDir("window-end");
  WriteFile(dir / "in.txt", "20 down 540 900\n40 up\n");
  const auto rec = RunGame({"--headless", "--scene", "GAMEPLAY", "--input",
                            (dir / "in.txt").string(), "--frames", "90", "--record",
                            (dir / "run.replay").string(), "--data-dir", (dir / "data").string()});
  ASSERT_EQ(rec.status, 0) << rec.err;
  std::string replay = ReadFile(dir / "run.replay");
  // Without --headless the replay plays in the window, with a data directory of its own, where the
  // log checked below is written.
  const auto good =
      RunGame({"--replay", (dir / "run.replay").string(), "--data-dir", (dir / "window").string()});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_NE(ReadFile(dir / "window" / "seaward.log").find("replay checked"), std::string::npos);

  // The recording says it ended elsewhere: the window says the run went differently.
  const size_t end = replay.rfind("\"scene\":\"GAMEPLAY\"");
  // The search from the back must land beyond the header line; editing the scene there would
  // change where the run starts, not where it says it ended.
  ASSERT_GT(end, replay.find('\n'));
  replay.replace(end, std::string("\"scene\":\"GAMEPLAY\"").size(), "\"scene\":\"HOME\"");
  WriteFile(dir / "edited.replay", replay);
  const auto edited = RunGame(
      {"--replay", (dir / "edited.replay").string(), "--data-dir", (dir / "window").string()});
  // A run that played but ended elsewhere exits with 1; a replay that is refused before playing
  // exits with 2, as the tests below expect.
  EXPECT_EQ(edited.status, 1);
  EXPECT_NE(edited.err.find("went differently: the recording ended in HOME"), std::string::npos)
      << edited.err;
}

TEST(Replays, ABrokenReplayIsNamedWithWhatIsWrongAndNothingIsSaved) {
  const fs::path dir = TempDir("broken");
  const std::string good = Record(dir);
  ASSERT_FALSE(good.empty());
  const size_t firstLine = good.find('\n') + 1;
  // The text ends in a newline, so the search starts one character before it and finds the newline
  // ahead of the last line. In "a\nb\n", 4 characters long, it starts at 2, finds 1 and gives 2,
  // the start of "b".
  const size_t lastLine = good.rfind('\n', good.size() - 2) + 1;
  std::string header = good.substr(0, firstLine);
  // Changes the first match only, and returns the text as it was when there is none. A case whose
  // pattern no longer occurs in a recording then plays as a good replay and fails on the exit
  // status.
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    const size_t at = s.find(from);
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
  };
  // `says` is a piece of the error line the game must print. Most texts are the good recording
  // with one thing changed: frame 130 renamed to 90, for example, falls behind the frame 100
  // before it, and the last line without its final 5 characters is no longer a whole JSON object.
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  } cases[] = {
      {"cut short", good.substr(0, lastLine), "truncated"},
      {"cut in a line", good.substr(0, good.size() - 5), "not a JSON object"},
      {"a newer version", replace(good, "\"seaward_replay\":2", "\"seaward_replay\":7"),
       "newer game"},
      // Its frames were played by measured steps: played by the one step, another run.
      {"recorded on the old clock", replace(good, "\"seaward_replay\":2", "\"seaward_replay\":1"),
       "old clock"},
      {"not a replay", "{\"frames\": 3}\n", "not a replay"},
      {"a hand-edited frame", replace(good, "\"f\":130", "\"f\":90"), "out of order"},
      {"an unknown field", replace(good, "\"f\":160", "\"f\":160,\"jump\":1"), "unknown field"},
      {"a step of its own", replace(good, "\"f\":160", "\"f\":160,\"dt\":0.02"), "\"dt\""},
      {"no seed", replace(good, "\"seed\":1,", ""), "\"seed\""},
      {"empty", "", "empty"},
      // A count no line backs: read as it claims, it would ask for gigabytes.
      {"an end it cannot hold", replace(good, "\"end\":900", "\"end\":100000000"), "cannot hold"},
      {"a frame far past the last", replace(good, "\"f\":560", "\"f\":99999999"), "cannot hold"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / "bad.replay";
    WriteFile(file, c.text);
    // Never created by the test, so if it exists after the run, the game opened its store before
    // it had refused the replay.
    const fs::path data = dir / "untouched";
    const auto o = RunGame({"--headless", "--replay", file.string(), "--data-dir", data.string()});
    EXPECT_EQ(o.status, 2) << c.what << "\n" << o.err;
    EXPECT_NE(o.err.find(file.string()), std::string::npos) << c.what << "\n" << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.what << "\n" << o.err;
    // One newline means one line: the message must hold the file's name and the reason together,
    // with nothing else printed.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.what << "\n" << o.err;
    EXPECT_FALSE(fs::exists(data)) << c.what;
  }
}

TEST(Replays, AQuietRunLongerThanTheLongestSilenceReplaysFromAFewLines) {
  const fs::path dir = TempDir("quiet");
  // Two of the longest silences and 500 frames more, so one quiet line can't cover the run and the
  // recording has to split it.
  const long long frames = seaward::ReplayFrames::kMostQuiet * 2 + 500;
  const auto o =
      RunGame({"--headless", "--scene", "GAMEPLAY", "--frames", std::to_string(frames), "--record",
               (dir / "run.replay").string(), "--data-dir", (dir / "data").string()});
  ASSERT_EQ(o.status, 0) << o.err;
  seaward::Replay r;
  std::string err;
  ASSERT_TRUE(seaward::LoadReplay((dir / "run.replay").string(), r, &err)) << err;
  // size() counts the frames that will be played and lines() what is kept for them: thousands of
  // frames may not cost more than four lines.
  EXPECT_EQ(r.frames.size(), size_t(frames));
  EXPECT_LE(r.frames.lines(), 4u) << "memory follows the file's lines";
  const auto replayed = RunGame({"--headless", "--replay", (dir / "run.replay").string()});
  EXPECT_EQ(replayed.status, 0) << replayed.err;
}

TEST(Replays, OtherSceneDataRefusesUnlessAskedAndThePlayersStoreIsNeverTouched) {
  const fs::path dir = TempDir("digest");
  std::string replay = Record(dir);
  // The 10 characters skipped are the quoted key, the colon and the opening quote, so the edit
  // falls on the digest itself. Four characters replace four, which leaves the line well formed
  // and only the digest wrong.
  const size_t at = replay.find("\"digest\":\"") + 10;
  replay.replace(at, 4, "0000");
  WriteFile(dir / "other.replay", replay);

  const auto refused = RunGame({"--headless", "--replay", (dir / "other.replay").string()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("other game logic or scene data"), std::string::npos) << refused.err;
  // The refusal must also name the option that plays the replay all the same.
  EXPECT_NE(refused.err.find("--replay-anyway"), std::string::npos) << refused.err;

  // The player's own store, somewhere a replay could write: it stays as it was.
  const fs::path data = dir / "player";
  {
    std::string report;
    auto store = sw::SettingsStore::Open(data.string(), &report);
    ASSERT_TRUE(store) << report;
    store->SetInt("HighMeter", 300);
  }
  // Read once the store above is out of scope, so its write is in the file. Comparing all the
  // bytes later also catches a change to a key this test never looks up.
  const auto before = ReadFile(data / "settings.db");
  // The data directory is handed over on purpose: even when told where the player's saves are, the
  // replay must play with its own.
  const auto played = RunGame({"--headless", "--replay", (dir / "other.replay").string(),
                               "--replay-anyway", "--data-dir", data.string()});
  EXPECT_EQ(played.status, 0) << played.err;
  EXPECT_NE(played.err.find("warning"), std::string::npos) << played.err;
  EXPECT_EQ(ReadFile(data / "settings.db"), before);
  EXPECT_EQ(StoreAt(data).at("HighMeter").intValue, 300);
}

TEST(Replays, OptionsThatAReplayBringsItselfAreRefused) {
  const std::vector<std::vector<std::string>> cases{
      {"--replay", "r", "--seed", "1"},    {"--replay", "r", "--scene", "HOME"},
      {"--replay", "r", "--input", "i"},   {"--replay", "r", "--record", "x"},
      {"--replay", "r", "--set", "A.b=1"}, {"--replay-anyway"},
  };
  // Only the parser is called, so no game starts and the file "r" need not exist. The last case is
  // refused for the opposite reason: --replay-anyway has no replay to go with.
  for (const auto& args : cases) {
    seaward::Options o;
    std::string err;
    // Names the refused option when a case fails: index 2 in the lists of four, and 2 % 1 = 0, the
    // only word, in the last one.
    EXPECT_FALSE(seaward::ParseOptions(args, o, &err)) << args[2 % args.size()];
    EXPECT_FALSE(err.empty());
  }
}

}  // namespace
