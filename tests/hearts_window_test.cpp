// Hearts lost one after another in the window, as a player at the keyboard loses them: to the
// deadly sea (every dive-end zone a death, `--set RespawnPlayer.win=false`) and to birds (a run
// played headless, watched in the window). Each costs a heart and the third ends the run.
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
#include "platform/save/prefs.h"
#include "platform/save/settings_store.h"
#include "platform/time/time.h"
#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using seaward::test::RunGame;
using seaward::test::TempDir;

// Space held and let go every 170 frames from frame 40, four times, then the window closed.
void PlayDives(std::atomic<bool>& done, int closeAt) {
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
  for (int k = 0; k < 4; ++k) {
    until(40 + 170 * k);
    key(SDL_KEYDOWN);
    until(48 + 170 * k);
    key(SDL_KEYUP);
  }
  until(closeAt);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

int Deaths(const std::string& trace) {
  int n = 0;
  for (const auto& l : seaward::test::Events(seaward::test::ParseTrace(trace), "player"))
    n += l["event"] == "OnDie" ? 1 : 0;
  return n;
}

TEST(HeartsInTheWindow, TheDeadlySeaTakesAHeartOnEveryDiveUntilTheRunEnds) {
  const fs::path dir = TempDir("sea-window");
  seaward::Options o;
  o.scene = "GAMEPLAY";
  o.dataDir = (dir / "data").string();
  o.sets = {"RespawnPlayer.win=false"};
  o.recordFile = (dir / "window.replay").string();
  std::atomic<bool> done{false};
  std::thread player([&done] { PlayDives(done, 900); });
  const int status = seaward::RunDesktop(o, SEAWARD_BINARY);
  done = true;
  player.join();
  ASSERT_EQ(status, 0);

  std::string report;
  auto store = sw::SettingsStore::Open((dir / "data").string(), &report);
  ASSERT_TRUE(store) << report;
  EXPECT_EQ(store->GetInt("DiveDieNum", -1), 3);
  // What the window played, step by step, again headless: three deaths, then the game over.
  const auto again = RunGame({"--headless", "--replay", o.recordFile, "--trace", "-"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Deaths(again.out), 3);
  EXPECT_NE(again.out.find("\"name\":\"GAMEOVER\""), std::string::npos);
}

// Birds only, close together (at most 4 units apart), from a tower with birds on every dive:
// a run recorded headless, watched in the window.
TEST(HeartsInTheWindow, BirdsTakeThreeHeartsInOneRunWatchedInTheWindow) {
  const fs::path dir = TempDir("birds-window");
  std::string dives;
  for (int k = 0; k < 4; ++k)
    dives +=
        std::to_string(40 + 170 * k) + " down 540 900\n" + std::to_string(45 + 170 * k) + " up\n";
  seaward::test::WriteFile(dir / "in.txt", dives);
  const auto played = RunGame({"--headless", "--scene", "GAMEPLAY", "--set", "Manager.divers=[]",
                               "--set", "Manager.ForceStartingJumpTo=6", "--set",
                               "Manager.birdsMaxDistance=4", "--input", (dir / "in.txt").string(),
                               "--frames", "800", "--record", (dir / "birds.replay").string(),
                               "--trace", "-", "--data-dir", (dir / "data").string()});
  ASSERT_EQ(played.status, 0) << played.err;
  ASSERT_EQ(Deaths(played.out), 3);

  seaward::Options o;
  o.replayFile = (dir / "birds.replay").string();
  o.dataDir = (dir / "watch").string();
  const int status = seaward::RunDesktop(o, SEAWARD_BINARY);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(sw::Prefs::GetInt("DiveDieNum"), 3) << "the window's run lost the same three";
}

}  // namespace
