// The command line as other tools use it: exit statuses, messages, the trace, the saves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "tests/full_disk.h"
#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

using seaward::test::GameOutput;
using Json = nlohmann::json;
using seaward::test::ReadFile;
using seaward::test::TempDir;

// The game binary with the fixture scenes.
GameOutput Seaward(const std::vector<std::string>& args) {
  return seaward::test::RunGame(args, {"SEAWARD_SCENES=" + seaward::test::Fixtures()});
}

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = (TempDir("files") / name).string();
  // Qualified, since the bare name with these two strings would call this function again.
  seaward::test::WriteFile(path, text);
  return path;
}

TEST(CommandLine, BadArgumentsAndBadDataExitWithStatusTwoAndOneClearLine) {
  std::string badScript = WriteFile("bad.txt", "# a comment\n10 tap 100 200\n12 jump\n");
  // Each in a folder of its own: WriteFile's folder starts empty at each call.
  const std::string badKey = (TempDir("key") / "key.txt").string();
  seaward::test::WriteFile(badKey, "3 key Spcae down\n");
  const std::string nowhere = (TempDir("nowhere") / "nowhere.txt").string();
  // Well formed as text; what is wrong is that the scene has no such object, so the message names
  // the frame and not a line.
  seaward::test::WriteFile(nowhere, "2 click Nowhere/Button\n");
  const std::string huge = (TempDir("huge") / "huge.txt").string();
  seaward::test::WriteFile(huge, "2 tap 10 10\n2e116 up\n");
  const std::string data = TempDir("bad-args").string();
  struct Case {
    std::vector<std::string> args;
    std::string expect;  // in stderr
  };
  // In the last rows 2^64 - 1 would become -1 if cut to an int, 1e999 is past the largest double
  // (about 1.8e308), and 100,000 open brackets must be refused for their depth, not end in a stack
  // overflow.
  const Case cases[] = {
      {{"--headless", "--bogus"}, "unknown option --bogus"},
      {{"--headless", "--seed", "abc"}, "bad --seed abc"},
      {{"--headless", "--frames"}, "--frames needs a value"},
      {{"--headless", "--screenshot", "shot.png"}, "expected FILE@FRAME"},
      {{"--headless", "--set", "Player.jumpPower"}, "expected Comp.field=VALUE"},
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--set", "Nope.x=1"},
       "unknown component \"Nope\""},
      {{"--headless", "--data-dir", data, "--scene", "NOWHERE"}, "no scene named \"NOWHERE\""},
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--input", badScript},
       badScript + ":3: unknown event \"jump\""},
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--input", "/no/such/file"},
       "cannot read"},
      {{"prefs", "frobnicate", "--data-dir", data}, "usage"},
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--input", badKey},
       badKey + ":1: unknown key \"Spcae\""},
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--input", huge},
       huge + ":2: expected a frame number (1 or more), got \"2e116\""},
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--input", nowhere},
       nowhere + ": frame 2: click: no object at Nowhere/Button"},
      // Values that once wrapped or escaped: an unsigned past int is not -1.
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--set",
        "SpriteRenderer.layer=18446744073709551615"},
       "--set SpriteRenderer.layer: integer out of range"},
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--set", "Text.fontSize=1e999"},
       "number overflow"},
      {{"--headless", "--data-dir", data, "--scene", "SMOKE", "--set",
        "Text.fontSize=" + std::string(100000, '[')},
       "nested deeper than"},
  };
  for (const Case& c : cases) {
    GameOutput r = Seaward(c.args);
    EXPECT_EQ(r.status, 2) << r.command << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.command << "\n" << r.err;
  }
}

TEST(CommandLine, TraceIsJsonLinesWithFrameTimeAndEvent) {
  std::string script = WriteFile("click.txt", "5 click Canvas/Label\n");
  // "--trace -" sends the trace to standard output, so r.out has to hold JSON lines and nothing
  // else. --trace-frames adds the "frame" events, one a frame, counted below.
  GameOutput r =
      Seaward({"--headless", "--scene", "SMOKE", "--frames", "20", "--trace", "-", "--trace-frames",
               "--input", script, "--data-dir", TempDir("trace").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<nlohmann::json> evs = seaward::test::ParseTrace(r.out);
  // ParseTrace reports a line it cannot parse as a test failure; this stops the test there, before
  // the events are looked at.
  ASSERT_FALSE(HasFailure()) << "every line of the trace is JSON";
  for (const auto& e : evs)
    ASSERT_TRUE(e.contains("frame") && e.contains("t") && e.contains("ev")) << e.dump();
  ASSERT_GE(evs.size(), 3u);
  EXPECT_EQ(evs.front()["ev"], "scene");
  EXPECT_EQ(evs.front()["name"], "SMOKE");
  EXPECT_EQ(evs.back()["ev"], "end");
  EXPECT_EQ(evs.back()["frames"], 20);
  EXPECT_EQ(seaward::test::Events(evs, "frame").size(), 20u);
  bool warned = false;
  // Canvas/Label exists but is no button, so the click at the script's frame 5 gives a warning and
  // the run still ends with status 0; a path that names no object ends it with 2, as in the test
  // above.
  for (auto& e : seaward::test::Events(evs, "log"))
    if (e["level"] == "warning" && e["frame"] == 5) warned = true;
  EXPECT_TRUE(warned) << "a click on what is not a button is logged in its frame";
}

TEST(CommandLine, SameSeedAndInputGiveTheSameTraceByteForByte) {
  std::string script = WriteFile("same.txt", "3 down 300 400\n9 up\n");
  // Each run gets a trace file and an empty data folder of its own, so saves left by the first
  // cannot change the second. The files are compared as bytes: a change in key order or number
  // format counts as a difference too.
  auto run = [&](const std::string& tag) {
    const std::string trace = (TempDir("det-" + tag) / "trace.jsonl").string();
    GameOutput r = Seaward({"--headless", "--scene", "SMOKE", "--frames", "120", "--seed", "7",
                            "--trace-frames", "--trace", trace, "--input", script, "--data-dir",
                            TempDir("det-" + tag + "-data").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(trace);
  };
  std::string a = run("a"), b = run("b");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST(CommandLine, PrefsPersistAcrossProcesses) {
  // Taken once and passed to each call: TempDir empties the folder it returns, and the calls, each
  // a process of its own, have to find the same files.
  const std::string data = TempDir("prefs").string();
  EXPECT_EQ(Seaward({"prefs", "set", "diamonds", "250", "--data-dir", data}).status, 0);
  // A value that begins with a digit but is no number stays text: prefs list shows it in quotes,
  // and 250 without.
  EXPECT_EQ(Seaward({"prefs", "set", "character", "2captain", "--data-dir", data}).status, 0);
  GameOutput get = Seaward({"prefs", "get", "diamonds", "--data-dir", data});
  EXPECT_EQ(get.status, 0);
  EXPECT_EQ(get.out, "250\n");
  GameOutput list = Seaward({"prefs", "list", "--data-dir", data});
  EXPECT_NE(list.out.find("character=\"2captain\""), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("diamonds=250"), std::string::npos) << list.out;
  // A key that is not there gives 1, apart from the 2 of a bad command.
  EXPECT_EQ(Seaward({"prefs", "get", "nothing", "--data-dir", data}).status, 1);
}

// On a full disk the game plays without saving, says so once, and leaves the saves alone.
TEST(CommandLine, FullDiskPlaysWithoutSavingAndSaysSoOnce) {
  seaward::test::FullDisk disk(TempDir("disk").string());
  if (!disk.mounted()) GTEST_SKIP() << "needs root and a mountable tmpfs";
  const std::string data = disk.dir() + "/data";
  // Made while there is room, so there is a save to lose; its bytes are compared after the run on
  // the full disk.
  ASSERT_EQ(Seaward({"prefs", "set", "progress", "4", "--data-dir", data}).status, 0);
  const std::string before = ReadFile(data + "/settings.db");
  disk.Fill();
  GameOutput r = Seaward({"--headless", "--scene", "SMOKE", "--frames", "5", "--data-dir", data});
  disk.Free();
  EXPECT_EQ(r.status, 0) << r.err;
  size_t said = 0;
  // Counts the message: find moves at to each match, and ++at steps past its first character so
  // that the next search does not find the same one again.
  for (size_t at = 0; (at = r.err.find("playing without saving", at)) != std::string::npos; ++at)
    ++said;
  EXPECT_EQ(said, 1u) << r.err;
  EXPECT_EQ(ReadFile(data + "/settings.db"), before);
  GameOutput get = Seaward({"prefs", "get", "progress", "--data-dir", data});
  EXPECT_EQ(get.out, "4\n") << get.err;

  // A disk already full when the saves are first made: what failed is said, and the game plays.
  disk.Fill();
  GameOutput fresh = Seaward(
      {"--headless", "--scene", "SMOKE", "--frames", "5", "--data-dir", disk.dir() + "/fresh"});
  disk.Free();
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_NE(fresh.err.find("disk is full"), std::string::npos) << fresh.err;
  // "not an error" is SQLite's text for success: showing it would mean the reason was asked for
  // after the failing call's code was lost.
  EXPECT_EQ(fresh.err.find("not an error"), std::string::npos) << fresh.err;
  EXPECT_NE(fresh.err.find("playing without saving"), std::string::npos) << fresh.err;
}

// Saves that cannot be used are said once on screen too, in the player's language: a band
// across the top of the picture for a few seconds, over whatever scene is up.
TEST(CommandLine, SavesThatCannotBeUsedAreSaidOnScreenOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = TempDir("no-saves");
  // A plain file where the data folder should be makes the saves unusable even for root, whom
  // folder permissions would not stop.
  seaward::test::WriteFile(dir / "a-file", "the saves' folder cannot be made here");
  const Json en =
      Json::parse(ReadFile(seaward::test::SourceDir() + "/assets/Localization/en.json"));
  // The language and screen size are fixed so that the picture does not hang on the machine's
  // settings. It is taken at frame 10, while the band has to be up still.
  auto run = [&](const std::string& data, const std::string& shot) {
    return seaward::test::RunGame({"--headless", "--scene", "GAMEPLAY", "--lang", "en", "--frames",
                                   "30", "--screen", "540x960", "--data-dir", data, "--trace", "-",
                                   "--screenshot", (dir / shot).string() + "@10"});
  };
  const GameOutput unusable = run((dir / "a-file").string(), "unusable.png");
  const GameOutput usable = run((dir / "data").string(), "usable.png");
  ASSERT_EQ(unusable.status, 0) << unusable.err;
  ASSERT_EQ(usable.status, 0) << usable.err;
  std::vector<std::string> said;
  for (const Json& line : seaward::test::ParseTrace(unusable.out))
    if (line.value("ev", "") == "notice") said.push_back(line.value("key", ""));
  EXPECT_EQ(said, std::vector<std::string>{"NOSAVES"});
  EXPECT_TRUE(en.contains("NOSAVES"));
  EXPECT_EQ(usable.out.find("\"notice\""), std::string::npos);
  // The band darkens the top of the picture, which is sky without it.
  auto top = [&](const std::string& shot) {
    std::string why;
    auto t = sw::LoadImageFile((dir / shot).string(), &why);
    EXPECT_TRUE(t) << why;
    return t ? t->GetPixel(t->width / 2, 4) : sw::Color{};
  };
  // Both runs show the same scene at the same frame, so the saves are what differs. Each sum adds
  // three channels, from 0 for black to 3 for white, and the gap between 0.8 and 1.5 leaves room
  // for small changes in the sky.
  const sw::Color dark = top("unusable.png"), sky = top("usable.png");
  EXPECT_LT(dark.r + dark.g + dark.b, 0.8f);
  EXPECT_GT(sky.r + sky.g + sky.b, 1.5f);
}

// What the run was asked to write and could not, and assets the game needs but cannot read, are
// errors: exit status 2 and one line naming the file, never a quiet success.
TEST(CommandLine, OutputThatCannotBeWrittenAndMissingAssetsAreErrors) {
  namespace fs = std::filesystem;
  const fs::path real = seaward::test::SourceDir() + "/assets";
  // The game's assets folder by folder, with `replace` (a folder or file) made anew.
  auto assetsWith = [&](const std::string& name, const std::string& replace,
                        const std::function<void(const fs::path&)>& make) {
    // Links stand in for copies, so make may write just under the name left out: a write through
    // another entry would land in the real assets.
    const fs::path root = TempDir("assets-" + name);
    for (const auto& e : fs::directory_iterator(real)) {
      const std::string base = e.path().filename().string();
      if (base == replace) continue;
      fs::create_directory_symlink(e.path(), root / base);
      if (!fs::is_directory(e.path())) {
        fs::remove(root / base);
        fs::create_symlink(e.path(), root / base);
      }
    }
    make(root);
    return root.string();
  };
  const std::string png = ReadFile(real / "ShareImg.png");
  const std::string noTexts = assetsWith("no-texts", "Localization", [](const fs::path&) {});
  // The first third keeps the PNG's opening bytes, so what is wrong is the missing rest.
  const std::string cutShare = assetsWith("cut-share", "ShareImg.png", [&](const fs::path& r) {
    seaward::test::WriteFile(r / "ShareImg.png", png.substr(0, png.size() / 3));
  });
  // Characters becomes a real folder holding a link for each picture, so the bad one can be added
  // without touching the game's own folder.
  const std::string badCharacter =
      assetsWith("bad-character", "Characters", [&](const fs::path& r) {
        fs::create_directories(r / "Characters");
        for (const auto& e : fs::directory_iterator(real / "Characters"))
          fs::create_symlink(e.path(), r / "Characters" / e.path().filename());
        seaward::test::WriteFile(r / "Characters/2bad-up.png", "not a picture");
      });
  struct Case {
    std::vector<std::string> args;
    std::string assets;  // empty: the game's own
    std::string expect;  // in stderr
  };
  // /dev/full opens like any file and then fails each write for lack of space, while
  // /no/such/folder fails on opening. "@2" is a frame the three-frame run reaches, so the output
  // is really attempted.
  const Case cases[] = {
      {{"--trace", "/dev/full"}, "", "cannot write the trace /dev/full"},
      {{"--dump", "/dev/full@2"}, "", "cannot write the dump /dev/full"},
      {{"--screenshot", "/dev/full@2"}, "", "/dev/full: cannot write PNG"},
      {{"--dump", "/no/such/folder/scene.json@2"}, "", "cannot write the dump"},
      {{}, noTexts, noTexts + "/Localization: cannot read the texts"},
      {{}, cutShare, cutShare + "/ShareImg.png"},
      {{}, badCharacter, badCharacter + "/Characters/2bad-up.png"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     "SMOKE",
                                     "--frames",
                                     "3",
                                     "--data-dir",
                                     TempDir("out-data").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> env = {"SEAWARD_SCENES=" + seaward::test::Fixtures()};
    if (!c.assets.empty()) env.push_back("SEAWARD_ASSETS=" + c.assets);
    GameOutput r = seaward::test::RunGame(args, env);
    EXPECT_EQ(r.status, 2) << r.command << "\n" << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.command << "\n" << r.err;
  }
}

// The peak memory (KiB) of the game run with `args`, its output thrown away.
long PeakMemoryKib(const std::vector<std::string>& args) {
  // The game is started by hand so that wait4 can give the peak of this one child. What the child
  // does next, setenv included, leaves the test process as it was.
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SEAWARD_SCENES", seaward::test::Fixtures().c_str(), 1);
    // Under AddressSanitizer freed memory waits in a quarantine before it is reused, which
    // would count every line ever read.
    setenv("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
    std::vector<char*> argv{const_cast<char*>(SEAWARD_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(SEAWARD_BINARY, argv.data());
    // Reached if execv fails; the parent sees a status other than 0 and returns -1. _exit leaves
    // without running the test program's exit handlers in the child.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // The order matters: after a failed fork pid is -1, which wait4 would take as any child, and
  // status means something only once wait4 has succeeded.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  // Linux gives ru_maxrss in KiB, which the limit in the test below counts on.
  return usage.ru_maxrss;
}

// A long input script is read as the run goes, not held whole: its cost in memory does not grow
// with its length.
TEST(CommandLine, ALongInputScriptIsReadAsAStream) {
  const std::string shortScript = (TempDir("short") / "short.txt").string();
  seaward::test::WriteFile(shortScript, "1 tap 540 960\n");
  const std::string longScript = (TempDir("long") / "long.txt").string();
  {
    // The block closes the stream, which writes out its buffer before the game reads the file.
    std::ofstream out(longScript);
    for (int f = 1; f <= 400000; ++f) out << f << " tap 540 960  # a tap on every frame\n";
  }
  // Both runs play 30 frames, so the long script adds at most 30 taps; the rest of it is lines the
  // run does not reach.
  auto peak = [&](const std::string& script) {
    return PeakMemoryKib({"--headless", "--scene", "SMOKE", "--frames", "30", "--input", script,
                          "--data-dir", TempDir("stream-data").string()});
  };
  const long base = peak(shortScript), big = peak(longScript);
  // A failed run gives -1, and the difference below would then mean nothing.
  ASSERT_GT(base, 0);
  ASSERT_GT(big, 0);
  EXPECT_LT(big - base, 20 * 1024)
      << "a 400,000-line script took " << (big - base) / 1024 << " MiB more than a one-line one";
}

}  // namespace
