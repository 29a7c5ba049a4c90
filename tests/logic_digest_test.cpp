// A replay knows the logic it was played with: the digest the build makes follows every change
// to the engine's and the game's sources, and only theirs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Digest(const fs::path& root) {
  const fs::path out = root / "digest.h";
  const std::string cmd = "cmake -DROOT=" + root.string() + " -DOUT=" + out.string() + " -P " +
                          std::string(SEAWARD_SOURCE_DIR) + "/tools/logic_digest.cmake";
  if (std::system(cmd.c_str()) != 0) return "the script failed";
  std::ifstream f(out);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Append(const fs::path& file, const char* text) {
  std::ofstream f(file, std::ios::app);
  f << text;
}

TEST(LogicDigest, ChangesWithTheGamesAndTheEnginesCodeAndWithNothingElse) {
  const fs::path root = fs::temp_directory_path() / ("seaward-digest-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "src");
  for (const char* part : {"src/game", "src/platform"})
    fs::copy(fs::path(SEAWARD_SOURCE_DIR) / part, root / part, fs::copy_options::recursive);
  const std::string start = Digest(root);
  ASSERT_NE(start.find("SEAWARD_LOGIC_DIGEST"), std::string::npos) << start;

  // What does not decide a run: the window's and the browser's backends, the stores' own code.
  Append(root / "src/platform/backends/sdl_render.cpp", "\n// a picture's change\n");
  Append(root / "src/platform/save/settings_store.cpp", "\n");
  EXPECT_EQ(Digest(root), start);

  struct Change {
    const char* file;
    const char* text;
  };
  const Change changes[] = {
      {"src/game/run/player.cpp", "\n// the borders a little narrower\n"},
      {"src/platform/base/fmath.cpp", "\n"},
      {"src/platform/scene/schema.h", "\n"},
  };
  std::string last = start;
  for (const Change& c : changes) {
    Append(root / c.file, c.text);
    const std::string now = Digest(root);
    EXPECT_NE(now, last) << c.file;
    last = now;
  }
  fs::remove_all(root);
}

}  // namespace
