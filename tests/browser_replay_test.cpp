// A run recorded in the browser build (tools/web/replay_test.mjs --fixture keeps one here) plays
// on the desktop build to the same end: the same frames, the same scene, the same saves. The two
// builds share no maths library: what they compute must not depend on one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/replay.h"
#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

TEST(BrowserReplay, ARunRecordedInTheBrowserPlaysTheSameOnTheDesktop) {
  const std::string file = seaward::test::SourceDir() + "/tests/fixtures/replays/browser.replay";
  seaward::Replay r;
  std::string err;
  ASSERT_TRUE(seaward::LoadReplay(file, r, &err)) << err;
  EXPECT_NE(r.build.find("seaward"), std::string::npos);
  EXPECT_EQ(r.endScene, "GAMEOVER");
  // Never skipped: a fixture from other logic or scenes shows nothing, so the change that made
  // it stale records it again (make web, then node tools/web/replay_test.mjs --fixture).
  ASSERT_EQ(r.digest, seaward::SceneDataDigest(seaward::test::SourceDir() + "/scenes"))
      << "the game's logic or scene data changed since " << file
      << " was recorded: record it again with make web && node tools/web/replay_test.mjs --fixture";
  const auto o = seaward::test::RunGame({"--headless", "--replay", file});
  EXPECT_EQ(o.status, 0) << o.err;
}

}  // namespace
