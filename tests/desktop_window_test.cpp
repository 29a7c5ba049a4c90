// The game in a window, on SDL's dummy video driver: what a player's machine without a GPU or a
// sound card gets, the pictures it takes, the log it leaves, and how it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/texture.h"
#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using seaward::test::ReadFile;
using seaward::test::TempDir;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct Played {
  int status = -1;
  bool pictureTaken = false;
  std::string err;
};

// Starts the game in a window with `env` added, waits until the picture `shot` exists (or the
// game ends by itself), then asks it to quit as a window manager's close would and collects the
// exit status.
Played PlayUntil(const fs::path& shot, const std::vector<std::string>& args,
                 const std::vector<std::string>& env) {
  seaward::test::GameProcess game(args, env);
  Played p;
  // Generous: only there so that a broken build cannot hang the suite.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!(p.pictureTaken = fs::exists(shot)) && std::chrono::steady_clock::now() < giveUp) {
    if (game.Ended()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const seaward::test::GameOutput o = game.Stop();
  p.status = o.status;
  p.err = o.err;
  return p;
}

std::vector<std::string> Env(const std::string& video, const std::string& audio) {
  return {"SEAWARD_SCENES=" + seaward::test::Fixtures(), "SDL_VIDEODRIVER=" + video,
          "SDL_AUDIODRIVER=" + audio};
}

TEST(DesktopWindow, WithoutGpuOrSoundItPlaysOnSaysSoOnceAndLogsIt) {
  fs::path dir = TempDir("fallback");
  fs::path data = dir / "data", shot = dir / "shot.png";
  fs::create_directories(data);
  std::ofstream(data / "seaward.log") << "a line from the last game\n";
  Played p = PlayUntil(
      shot,
      {"--scene", "DESK_STILL", "--data-dir", data.string(), "--screenshot", shot.string() + "@4"},
      Env("dummy", "no-such-sound-driver"));
  EXPECT_TRUE(p.pictureTaken) << p.err;
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(Count(p.err, "software renderer"), 1u) << p.err;
  EXPECT_EQ(Count(p.err, "No sound"), 1u) << p.err;
  const std::string log = ReadFile(data / "seaward.log");
  EXPECT_EQ(log.find("last game"), std::string::npos) << "the log starts afresh:\n" << log;
  EXPECT_EQ(Count(log, "software renderer"), 1u) << log;
  EXPECT_EQ(Count(log, "No sound"), 1u) << log;
}

// ALSA on a machine without a sound card: its library's own complaints stay off the console,
// where the game's one line says it plays silent.
TEST(DesktopWindow, AlsaWithoutACardLeavesOnlyOurLine) {
  fs::path dir = TempDir("alsa");
  fs::path shot = dir / "shot.png";
  Played p = PlayUntil(shot,
                       {"--scene", "DESK_STILL", "--data-dir", (dir / "data").string(),
                        "--screenshot", shot.string() + "@4"},
                       Env("dummy", "alsa"));
  EXPECT_TRUE(p.pictureTaken) << p.err;
  EXPECT_EQ(p.status, 0) << p.err;
  if (Count(p.err, "No sound") == 0) GTEST_SKIP() << "this machine has a sound card ALSA opens";
  EXPECT_EQ(Count(p.err, "No sound"), 1u) << p.err;
  EXPECT_EQ(Count(p.err, "ALSA lib"), 0u) << p.err;
}

TEST(DesktopWindow, NoVideoAtAllEndsWithStatusTwoAndTheReason) {
  fs::path dir = TempDir("novideo");
  Played p =
      PlayUntil(dir / "never.png", {"--scene", "DESK_STILL", "--data-dir", (dir / "data").string()},
                Env("no-such-video-driver", "dummy"));
  EXPECT_EQ(p.status, 2) << p.err;
  EXPECT_NE(p.err.find("no video"), std::string::npos) << p.err;
}

// No display at all: a window nobody could see is an error, one line and status 2, unless the
// run is headless or names an invisible driver itself (as the tests here do).
TEST(DesktopWindow, NoDisplayEndsWithStatusTwoUnlessHeadlessOrADriverIsNamed) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string driver;  // SDL_VIDEODRIVER; empty: not set
    int status;
  };
  const fs::path dir = TempDir("nodisplay");
  const fs::path shot = dir / "o.png";
  const std::vector<std::string> still = {"--scene", "DESK_STILL", "--data-dir",
                                          (dir / "data").string()};
  auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), still.begin(), still.end());
    return more;
  };
  // A window asks for the picture of its third frame: one that plays on is stopped once it is
  // taken, and where the game must not play the picture shows that it did. The headless run
  // takes none and ends by itself.
  const std::vector<std::string> picture = {"--screenshot", shot.string() + "@3"};
  const Case cases[] = {
      {"a window", with(picture), "", 2},
      {"headless", with({"--headless", "--frames", "3"}), "", 0},
      // (dummy rather than offscreen: the offscreen driver's EGL leaks under the sanitizers)
      {"an invisible driver by name", with(picture), "dummy", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(shot, ec);
    const Played p = PlayUntil(shot, c.args,
                               {"SEAWARD_SCENES=" + seaward::test::Fixtures(),
                                "SDL_VIDEODRIVER=" + c.driver, "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(p.status, c.status) << p.err;
    if (c.status == 2) {
      EXPECT_FALSE(p.pictureTaken) << "ran on where nobody could see it";
      EXPECT_NE(p.err.find("no display"), std::string::npos) << p.err;
      EXPECT_EQ(Count(p.err, "\n"), 1u) << p.err;
    }
  }
}

// The window's picture is drawn from the same frame's draw list as a headless one, so a still
// scene gives the same pixels either way.
TEST(DesktopWindow, AScreenshotInAWindowIsTheHeadlessPictureOfThatFrame) {
  fs::path dir = TempDir("same");
  fs::path windowShot = dir / "window.png", headlessShot = dir / "headless.png";
  Played p = PlayUntil(windowShot,
                       {"--scene", "DESK_STILL", "--data-dir", (dir / "d1").string(),
                        "--screenshot", windowShot.string() + "@3"},
                       Env("dummy", "dummy"));
  ASSERT_TRUE(p.pictureTaken) << p.err;
  const seaward::test::GameOutput headless = seaward::test::RunGame(
      {"--headless", "--frames", "3", "--scene", "DESK_STILL", "--screen", "405x720", "--data-dir",
       (dir / "d2").string(), "--screenshot", headlessShot.string() + "@3"},
      {"SEAWARD_SCENES=" + seaward::test::Fixtures()});
  ASSERT_EQ(headless.status, 0) << headless.err;
  std::string e;
  auto a = sw::LoadImageFile(windowShot.string(), &e);
  ASSERT_TRUE(a) << e;
  auto b = sw::LoadImageFile(headlessShot.string(), &e);
  ASSERT_TRUE(b) << e;
  EXPECT_EQ(a->width, 405);
  EXPECT_EQ(a->height, 720);
  EXPECT_EQ(a->width, b->width);
  EXPECT_EQ(a->height, b->height);
  EXPECT_TRUE(a->rgba == b->rgba);
}

// A screenshot the window cannot write ends the game with exit status 2, not a quiet success.
TEST(DesktopWindow, AScreenshotThatCannotBeWrittenEndsWithStatusTwo) {
  fs::path dir = TempDir("full");
  seaward::test::GameProcess game({"--scene", "DESK_STILL", "--data-dir", (dir / "data").string(),
                                   "--screenshot", "/dev/full@3"},
                                  Env("dummy", "dummy"));
  for (int i = 0; i < 200 && !game.Ended(); ++i) usleep(50 * 1000);
  const bool ended = game.Ended();
  seaward::test::GameOutput r = game.Stop();
  EXPECT_TRUE(ended) << "the game went on after its screenshot failed";
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
}

}  // namespace
