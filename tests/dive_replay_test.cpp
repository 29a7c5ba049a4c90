// The replay the game gives the board for a daily dive, and the ghost it makes of a board's: a
// session that dives, visits the settings and then takes home's daily button gives a replay of
// that dive alone, which the board's own verification plays to the same height; it carries none
// of the board's saves; and played for a ghost it gives the path the dive kept.
#include "app/dive_replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless.h"
#include "app/replay.h"
#include "board/verifier.h"
#include "platform/objects/world.h"
#include "platform/save/prefs.h"
#include "platform/save/settings_store.h"
#include "run/board.h"
#include "run/daily_dive.h"
#include "run/save_keys.h"
#include "tests/run_game.h"

namespace {

using namespace seaward::test;

const char* kToken = "c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00";

// Jumps every 200 frames from `from`, straight down: a player who never steers.
std::string Jumps(int from, int count) {
  std::string s;
  for (int i = 0, f = from; i < count; ++i, f += 200)
    s += std::to_string(f) + " down 540 900\n" + std::to_string(f + 20) + " up\n";
  return s;
}

std::string Saved(const fs::path& data, const std::string& key) {
  auto r = RunGame({"prefs", "get", key, "--data-dir", data.string()});
  return r.out.substr(0, r.out.find_last_not_of("\n") + 1);
}

struct Session {
  std::string replay;  // what the board client is given
  int height = 0;      // where the daily dive ended, as the game said
  std::string kept;    // the day's ghost the dive kept
};

// An ordinary dive from home to its game over, home, the settings opened and closed, then the
// daily button and that dive to its game over: all in this process, as the program plays it.
// The player has joined the board: their id and token are in the saves.
const Session& PlayedSession() {
  static const Session s = [] {
    Session out;
    const fs::path dir = TempDir("session");
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"board.id", "0123456789abcdef"}, {"board.token", kToken}})
      EXPECT_EQ(RunGame({"prefs", "set", key, value, "--data-dir", (dir / "data").string()}).status,
                0);
    WriteFile(dir / "in.txt", "30 click Canvas/Play\n" + Jumps(150, 17) +
                                  "3700 click Canvas/Home\n"
                                  "3900 click Canvas/Bottom/Settings\n"
                                  "4100 click Canvas/SettingsPanel/Close\n"
                                  "4300 click Canvas/Daily\n" +
                                  Jumps(4500, 40));
    seaward::Options o;
    o.headless = true;
    o.scene = "HOME";
    o.inputFile = (dir / "in.txt").string();
    o.frames = 13000;
    o.dataDir = (dir / "data").string();
    EXPECT_EQ(seaward::RunHeadless(o, SEAWARD_BINARY), 0);
    out.replay = game::Board::hooks().endedDiveReplay ? game::Board::hooks().endedDiveReplay() : "";
    out.height = game::DailyDive::lastHeight;
    sw::Prefs::ResetToMemory();  // the session's store closed before it is read from outside
    out.kept = Saved(dir / "data", game::save::kDailyGhost);
    return out;
  }();
  return s;
}

TEST(DailyDiveReplay, IsTheDiveAloneAndTheBoardPlaysItToTheSameHeightWithoutTheBoardsSaves) {
  const Session& s = PlayedSession();
  ASSERT_FALSE(s.replay.empty()) << "no replay of the daily dive";
  seaward::Replay r;
  std::string err;
  ASSERT_TRUE(seaward::ParseReplay(s.replay, "the replay", r, &err)) << err;
  // From the dive's own start, not the session's.
  EXPECT_EQ(r.scene, "GAMEPLAY");
  EXPECT_EQ(r.daily, "2026-01-01");
  EXPECT_EQ(r.endScene, "GAMEOVER");
  EXPECT_LT(r.frames.size(), 4000u);
  EXPECT_EQ(s.replay.find("board."), std::string::npos);
  EXPECT_EQ(s.replay.find(kToken), std::string::npos);

  const fs::path scratch = TempDir("verify");
  const board::Verdict v = board::VerifyHere(s.replay, SEAWARD_BINARY, scratch.string());
  EXPECT_EQ(v.kind, board::Verdict::kAccepted) << v.reason;
  EXPECT_EQ(v.day, "2026-01-01");
  EXPECT_GT(s.height, 0);
  EXPECT_EQ(v.height, s.height);

  // One that carries a token (not the game's writing) is refused: the board would serve it.
  std::string carrying = s.replay;
  carrying.replace(carrying.find("\"saves\":{"), 9, "\"saves\":{\"board.token\":\"x\",");
  const board::Verdict t = board::VerifyHere(carrying, SEAWARD_BINARY, scratch.string());
  EXPECT_EQ(t.kind, board::Verdict::kRefused);
  EXPECT_NE(t.reason.find("board's own saves"), std::string::npos) << t.reason;
}

TEST(DailyDiveReplay, PlayedForAGhostGivesThePathTheDiveKeptAndLeavesThePlayersSavesAsTheyWere) {
  const Session& s = PlayedSession();
  ASSERT_FALSE(s.replay.empty());
  ASSERT_NE(s.kept.find("2026-01-01|"), std::string::npos);

  // The desktop's way (a copy of the process) and the page's (this process, set aside).
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "in a copy");
    // The player's own store, open as the game keeps it while they look at home.
    const fs::path data = TempDir(inPlace ? "in-place" : "copy");
    {
      auto store = sw::SettingsStore::Open(data.string(), nullptr);
      ASSERT_TRUE(store);
      store->SetString("board.token", kToken);
      store->SetString(game::save::kDailyGhost, "2026-01-01|1,2;");
      store->SetInt(game::save::kDailyBest, 3);
    }
    const std::string fileBefore = ReadFile(data / "settings.db");
    sw::Prefs::Use(sw::SettingsStore::Open(data.string(), nullptr));
    const auto before = sw::Prefs::store().List();
    sw::World::Get().LoadSceneNow("HOME");

    std::string ghost, why;
    int reinstalled = 0;
    const bool ok = inPlace ? seaward::GhostOfReplayInPlace(s.replay, ghost, why,
                                                            [&reinstalled] { ++reinstalled; })
                            : seaward::GhostOfReplay(s.replay, ghost, why);
    ASSERT_TRUE(ok) << why;
    EXPECT_EQ(ghost, s.kept);
    EXPECT_EQ(sw::World::Get().activeScene(), "HOME");
    EXPECT_EQ(reinstalled, inPlace ? 1 : 0);

    const auto after = sw::Prefs::store().List();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].key, before[i].key);
      EXPECT_EQ(after[i].isInt, before[i].isInt);
      EXPECT_EQ(after[i].intValue, before[i].intValue);
      EXPECT_EQ(after[i].textValue, before[i].textValue);
    }
    sw::Prefs::ResetToMemory();
    EXPECT_TRUE(ReadFile(data / "settings.db") == fileBefore);
  }
}

TEST(DailyDiveReplay, AGhostIsRefusedForAReplayThatIsNoGoodDailyDive) {
  const Session& s = PlayedSession();
  ASSERT_FALSE(s.replay.empty());
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = s.replay;
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? t : t.replace(at, from.size(), to);
  };
  const std::string cut = s.replay.substr(0, s.replay.rfind('\n', s.replay.size() - 2) + 1);
  struct Case {
    const char* what;
    std::string replay;
    const char* says;
  } cases[] = {
      {"cut before its end", cut, "truncated"},
      {"not a replay", "hello\n", "not a JSON object"},
      {"another day's tower claimed",
       replaced("\"daily\":\"2026-01-01\"", "\"daily\":\"2026-01-02\""), "went differently"},
      {"another build's", replaced("\"digest\":\"", "\"digest\":\"0"), "other game logic"},
      {"changed game values", replaced("\"sets\":[]", "\"sets\":[\"Manager.invincibleMode=true\"]"),
       "changed game values"},
      {"no daily dive", replaced(",\"daily\":\"2026-01-01\"", ""), "not of a daily dive"},
  };
  for (const Case& c : cases) {
    std::string ghost, why;
    EXPECT_FALSE(seaward::GhostOfReplay(c.replay, ghost, why)) << c.what;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    EXPECT_TRUE(ghost.empty()) << c.what;
  }
}

}  // namespace
