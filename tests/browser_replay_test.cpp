// Runs recorded in the browser build (`make browser-fixtures` records them again: docs/replays.md)
// play on the desktop build to the same end: the same frames, the same scene, the same saves. The
// two builds share no maths library: what they compute must not depend on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/replay.h"
#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtures = seaward::test::SourceDir() + "/tests/fixtures/replays";

std::vector<std::string> Fixtures() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(kFixtures))
    if (e.path().extension() == ".replay") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Every one kept here, and never skipped: a fixture from other logic or scenes shows nothing, so
// it fails, naming the command that records it again.
TEST(BrowserReplay, ARunRecordedInTheBrowserPlaysTheSameOnTheDesktop) {
  const std::vector<std::string> files = Fixtures();
  ASSERT_FALSE(files.empty()) << "no browser recording in " << kFixtures;
  const std::string here = seaward::SceneDataDigest(seaward::test::SourceDir() + "/scenes");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    seaward::Replay r;
    std::string err;
    ASSERT_TRUE(seaward::LoadReplay(file, r, &err)) << err;
    EXPECT_EQ(r.endScene, "GAMEOVER");
    if (r.digest != here) {
      ADD_FAILURE() << "the game's logic or scene data changed since " << file
                    << " was recorded: record it again with make browser-fixtures";
      continue;
    }
    const auto o = seaward::test::RunGame({"--headless", "--replay", file});
    EXPECT_EQ(o.status, 0) << o.err;
  }
}

// The long one is what it must be: a daily dive of minutes on the game's own tower, by the day's
// clock, lost to its last heart.
TEST(BrowserReplay, TheLongRecordingIsADailyDiveOfMinutes) {
  seaward::Replay r;
  std::string err;
  ASSERT_TRUE(seaward::LoadReplay(kFixtures + "/browser.replay", r, &err)) << err;
  EXPECT_GE(r.frames.size(), 20000u);
  EXPECT_TRUE(r.sets.empty()) << "recorded with overrides: not the game's tower";
  ASSERT_TRUE(r.endSaves.count("dailyLast"));
  EXPECT_EQ(r.endSaves.at("dailyLast").text, r.utc.substr(0, 10)) << "not that day's daily dive";
  EXPECT_EQ(r.endScene, "GAMEOVER");
}

}  // namespace
