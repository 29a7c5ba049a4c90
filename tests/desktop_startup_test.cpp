// Start-up with bad assets: the game stops before play with one line that names the file, exit
// status 2, in a window and headless alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using seaward::test::GameOutput;
using seaward::test::ReadFile;
using seaward::test::TempDir;
using seaward::test::WriteFile;

// The game's assets, linked folder by folder, with a folder "Broken" of files that look like
// assets but are not: a PNG cut short, a WAV without its format chunk, a font of text.
// `badDefaultFont` replaces the font every label falls back to.
fs::path BrokenAssets(const std::string& name, bool badDefaultFont) {
  fs::path root = TempDir(name);
  fs::path real = seaward::test::SourceDir() + "/assets";
  for (const auto& e : fs::directory_iterator(real)) {
    if (badDefaultFont && e.path().filename() == "Fonts") continue;
    fs::create_directory_symlink(e.path(), root / e.path().filename());
  }
  if (badDefaultFont) WriteFile(root / "Fonts/seaward.ttf", "this is not a font");
  std::string png = ReadFile(real / "UI/heart.png");
  WriteFile(root / "Broken/image.png", png.substr(0, png.size() / 2));
  WriteFile(root / "Broken/sound.wav", std::string("RIFF\x24\0\0\0WAVEdata\0\0\0\0", 20));
  WriteFile(root / "Broken/font.ttf", "this is not a font either");
  return root;
}

// Runs the game with the fixture scenes and `assets`; a window, when asked for, opens on SDL's
// dummy video driver, so nothing here needs a display.
GameOutput RunWith(std::vector<std::string> args, const fs::path& assets) {
  args.insert(args.begin(), {"--data-dir", (TempDir("io") / "data").string()});
  return seaward::test::RunGame(
      args, {"SEAWARD_SCENES=" + seaward::test::Fixtures(), "SEAWARD_ASSETS=" + assets.string()});
}

TEST(DesktopStartup, BadAssetsStopWithTheFileNamedInAWindowAndHeadless) {
  const fs::path assets = BrokenAssets("assets", false);
  const fs::path noFont = BrokenAssets("no-font", true);
  const std::string b = (assets / "Broken").string();
  // A sound cut in half is found before it plays, not played in part.
  const fs::path cutOgg = BrokenAssets("cut-ogg", false);
  const std::string ogg = ReadFile(seaward::test::SourceDir() + "/assets/Audio/music.ogg");
  WriteFile(cutOgg / "Broken/sound.ogg", ogg.substr(0, ogg.size() / 2));
  struct Case {
    std::string scene;
    fs::path assets;
    std::string names;  // in the one line on stderr
    std::string why;
  };
  // In a window every asset is read before the window opens, so there the first broken file of
  // the folder is reported whatever the scene uses; the scene's own reference is reported
  // headless, where only the scene's assets are read.
  const Case cases[] = {
      {"DESK_BAD_IMAGE", assets, b + "/image.png", "/objects/1/components/0/sprite"},
      {"DESK_MISSING_IMAGE", assets, b + "/nowhere.png", "cannot open"},
      {"DESK_BAD_SOUND", assets, b + "/sound.wav", "/objects/1/components/0/clip"},
      {"DESK_BAD_SOUND", cutOgg, (cutOgg / "Broken/sound.ogg").string(), "truncated"},
      {"DESK_BAD_FONT", assets, b + "/font.ttf", "/objects/1/children/0/components/1/font"},
      {"DESK_STILL", noFont, (noFont / "Fonts/seaward.ttf").string(), "font"},
  };
  for (const Case& c : cases) {
    GameOutput headless = RunWith({"--headless", "--frames", "2", "--scene", c.scene}, c.assets);
    EXPECT_EQ(headless.status, 2) << c.scene << "\n" << headless.err;
    EXPECT_NE(headless.err.find(c.names), std::string::npos) << c.scene << "\n" << headless.err;
    EXPECT_NE(headless.err.find(c.why), std::string::npos) << c.scene << "\n" << headless.err;
    EXPECT_EQ(std::count(headless.err.begin(), headless.err.end(), '\n'), 1) << headless.err;

    GameOutput window = RunWith({"--scene", c.scene}, c.assets);
    EXPECT_EQ(window.status, 2) << c.scene << "\n" << window.err;
    EXPECT_NE(window.err.find(c.assets.string()), std::string::npos) << window.err;
  }
}

TEST(DesktopStartup, AWindowReadsEveryAssetFirstAndNamesTheOneThatIsBroken) {
  const fs::path assets = BrokenAssets("unused", false);
  struct Case {
    std::string keep;  // the one broken file left in place
    std::string says;
  };
  const Case cases[] = {
      {"image.png", "image: "},
      {"sound.wav", "sound: "},
      {"font.ttf", "font: "},
  };
  for (const Case& c : cases) {
    for (const char* f : {"image.png", "sound.wav", "font.ttf"})
      if (c.keep != f) fs::remove(assets / "Broken" / f);
    // No scene uses the file: headless, the still scene plays; a player's window does not open.
    GameOutput headless = RunWith({"--headless", "--frames", "2", "--scene", "DESK_STILL"}, assets);
    EXPECT_EQ(headless.status, 0) << headless.err;
    GameOutput window = RunWith({"--scene", "DESK_STILL"}, assets);
    EXPECT_EQ(window.status, 2) << c.keep;
    EXPECT_NE(window.err.find(c.says + (assets / "Broken" / c.keep).string()), std::string::npos)
        << window.err;
    BrokenAssets("unused", false);
  }
}

}  // namespace
