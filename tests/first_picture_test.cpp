// The first picture of a screen, and the first one after the camera cuts back to the ladder top,
// show the world as it stands: the sky, the sea and the tower drawn in full, never a bare sky
// still coming in behind whatever does not fade (a ladder segment, the diver, a height sign, the
// game-over card). Each case is played once to find its frame, then again for the pictures and
// the scene at that frame and a second and a half later, when everything has come to rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string Dives() {
  std::string s;
  for (int k = 0; k < 4; ++k)
    s += std::to_string(40 + 170 * k) + " down 135 300\n" + std::to_string(45 + 170 * k) + " up\n";
  return s;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::string script;
  const char* scene;  // the screen whose first picture counts; nullptr: the camera's first cut
  int frames;
};

// The share of the picture in its most common colour, and that colour.
std::pair<double, uint32_t> FlatShare(const sw::Texture& t) {
  std::map<uint32_t, long> n;
  for (size_t i = 0; i + 3 < t.rgba.size(); i += 4)
    ++n[uint32_t(t.rgba[i]) << 16 | uint32_t(t.rgba[i + 1]) << 8 | t.rgba[i + 2]];
  std::pair<uint32_t, long> top{0, 0};
  for (auto [c, k] : n)
    if (k > top.second) top = {c, k};
  return {double(top.second) / double(t.width * t.height), top.first};
}
double ShareOf(const sw::Texture& t, uint32_t colour) {
  long k = 0;
  for (size_t i = 0; i + 3 < t.rgba.size(); i += 4)
    k += (uint32_t(t.rgba[i]) << 16 | uint32_t(t.rgba[i + 1]) << 8 | t.rgba[i + 2]) == colour;
  return double(k) / double(t.width * t.height);
}

// Every sprite in the world, active, by path: its alpha.
std::map<std::string, float> SpriteAlphas(const fs::path& dump) {
  std::ifstream f(dump);
  const Json scene = Json::parse(f, nullptr, false);
  std::map<std::string, float> out;
  if (!scene.is_array()) return out;
  for (const Json& o : scene) {
    if (!o.value("active", false)) continue;
    for (const Json& c : o["components"])
      if (c.contains("type") && c["type"] == "SpriteRenderer" && c.contains("color"))
        out[o["path"].get<std::string>()] = c["color"][3].get<float>();
  }
  return out;
}

TEST(FirstPictures, AScreenOrACameraCutOpensOnTheSettledWorld) {
  const Case cases[] = {
      {"home, after the splash", {}, "", "HOME", 200},
      {"retry", {"--scene", "GAMEOVER"}, "60 click Canvas/Replay\n", "GAMEPLAY", 300},
      {"game over",
       {"--scene", "GAMEPLAY", "--set", "RespawnPlayer.win=false"},
       Dives(),
       "GAMEOVER",
       700},
      {"the divers", {"--scene", "HOME"}, "60 click Canvas/Bottom/Characters\n", "CHARACTERS", 300},
      {"a cut back to a tall tower's top",
       {"--scene", "GAMEPLAY", "--set", "RespawnPlayer.win=false", "--set",
        "Manager.ForceStartingJumpTo=6"},
       Dives(),
       nullptr,
       400},
  };
  const fs::path dir = seaward::test::TempDir("first-pictures");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir / "data");
    seaward::test::WriteFile(dir / "in.txt", c.script);
    std::vector<std::string> args{"--headless", "--screen", "270x480", "--data-dir",
                                  (dir / "data").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (!c.script.empty()) args.insert(args.end(), {"--input", (dir / "in.txt").string()});
    std::vector<std::string> find = args;
    find.insert(find.end(),
                {"--frames", std::to_string(c.frames), "--trace", "-", "--trace-frames"});
    const auto played = seaward::test::RunGame(find);
    ASSERT_EQ(played.status, 0) << played.err;
    long long first = -1;
    double lastCamera = 0;
    for (const Json& l : seaward::test::ParseTrace(played.out)) {
      const std::string ev = l.value("ev", "");
      // A scene loads at the end of its frame: its first picture is the next frame's.
      if (c.scene && ev == "scene" && l["name"] == c.scene) first = l["frame"].get<long long>() + 1;
      if (!c.scene && ev == "frame") {
        const double y = l["camera"][1].get<double>();
        if (l["frame"].get<long long>() > 1 && std::abs(y - lastCamera) > 3)
          first = l["frame"].get<long long>();
        lastCamera = y;
      }
      if (first >= 0) break;
    }
    ASSERT_GE(first, 0) << "the scene or the cut never came";

    const long long settled = first + 90;
    fs::remove_all(dir / "data");
    auto at = [&](const char* file, long long frame) {
      return (dir / file).string() + "@" + std::to_string(frame);
    };
    std::vector<std::string> shoot = args;
    shoot.insert(shoot.end(),
                 {"--frames", std::to_string(settled + 1), "--screenshot", at("first.png", first),
                  "--screenshot", at("settled.png", settled), "--dump", at("first.json", first),
                  "--dump", at("settled.json", settled)});
    const auto shot = seaward::test::RunGame(shoot);
    ASSERT_EQ(shot.status, 0) << shot.err;
    std::string e;
    const auto firstPic = sw::LoadImageFile((dir / "first.png").string(), &e);
    const auto settledPic = sw::LoadImageFile((dir / "settled.png").string(), &e);
    ASSERT_TRUE(firstPic && settledPic) << e;

    // No more of the picture is bare background at first than once all has come to rest.
    const auto [flat, colour] = FlatShare(*firstPic);
    EXPECT_LE(flat, ShareOf(*settledPic, colour) + 0.05) << "frame " << first;
    // No sprite of the world is fainter at first than when settled.
    const auto now = SpriteAlphas(dir / "first.json");
    const auto later = SpriteAlphas(dir / "settled.json");
    ASSERT_FALSE(now.empty());
    for (const auto& [path, alpha] : now)
      if (later.count(path)) {
        EXPECT_GE(alpha, later.at(path) - 0.02f) << path << ", frame " << first;
      }
  }
}

}  // namespace
