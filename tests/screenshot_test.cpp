// Screenshots of a dive, judged by what they must show rather than against stored pictures that
// every change of the art would break: the sky above, the sea below, the character where the
// scene says it stands, and one heart fewer after a hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/render/texture.h"
#include "tests/run_game.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The frames of the dive every test here looks at. The character comes up the ladder and stands
// at the top by frame 31; the screen is held from 110 and let go at 130 (the jump); at 140 a tap
// on the right half steers it that way. The sea is made deadly (every dive-end zone is a hit)
// and the birds and divers stay away, so the dive ends in exactly one lost heart, and the
// character is back on the top by frame 300.
constexpr int kStanding = 100, kRising = 170, kAfterHit = 330;

struct Dive {
  int width = 0, height = 0;
  std::shared_ptr<sw::Texture> standing, rising, afterHit;
  json standingDump, risingDump;
};

std::shared_ptr<sw::Texture> Picture(const fs::path& p) {
  std::string e;
  auto t = sw::LoadImageFile(p.string(), &e);
  EXPECT_TRUE(t) << e;
  return t;
}

json Dump(const fs::path& p) {
  std::ifstream f(p);
  return json::parse(f, nullptr, false);
}

// One headless dive at a picture size, with its screenshots and scene dumps.
Dive DiveAt(int w, int h) {
  const fs::path dir = seaward::test::TempDir(std::to_string(w) + "x" + std::to_string(h));
  seaward::test::WriteFile(dir / "dive.txt", "110 down " + std::to_string(w / 2) + " " +
                                                 std::to_string(h / 3) + "\n130 up\n140 tap " +
                                                 std::to_string(w * 4 / 5) + " " +
                                                 std::to_string(h / 2) + "\n");
  auto at = [&](const char* file, int frame) {
    return (dir / file).string() + "@" + std::to_string(frame);
  };
  const seaward::test::GameOutput run =
      seaward::test::RunGame({"--headless",
                              "--scene",
                              "GAMEPLAY",
                              "--frames",
                              std::to_string(kAfterHit),
                              "--screen",
                              std::to_string(w) + "x" + std::to_string(h),
                              "--data-dir",
                              (dir / "data").string(),
                              "--input",
                              (dir / "dive.txt").string(),
                              "--set",
                              "RespawnPlayer.win=false",
                              "--set",
                              "Manager.enemies=[]",
                              "--set",
                              "Manager.divers=[]",
                              "--screenshot",
                              at("standing.png", kStanding),
                              "--dump",
                              at("standing.json", kStanding),
                              "--screenshot",
                              at("rising.png", kRising),
                              "--dump",
                              at("rising.json", kRising),
                              "--screenshot",
                              at("after.png", kAfterHit)});
  Dive dive;
  dive.width = w;
  dive.height = h;
  EXPECT_EQ(run.status, 0) << run.command << "\n" << run.err;
  if (run.status != 0) return dive;
  dive.standing = Picture(dir / "standing.png");
  dive.rising = Picture(dir / "rising.png");
  dive.afterHit = Picture(dir / "after.png");
  dive.standingDump = Dump(dir / "standing.json");
  dive.risingDump = Dump(dir / "rising.json");
  return dive;
}

// Each size is dived once and shared by the tests.
const Dive& DiveOnce(int w, int h) {
  static std::map<std::pair<int, int>, Dive> dives;
  auto key = std::make_pair(w, h);
  if (!dives.count(key)) dives[key] = DiveAt(w, h);
  return dives[key];
}

struct Rgb {
  int r, g, b;
};
Rgb At(const sw::Texture& t, int x, int y) {
  const uint8_t* p = &t.rgba[(size_t(y) * t.width + x) * 4];
  return {p[0], p[1], p[2]};
}

// The art's colours, loosely: the sky is a light blue into a pale yellow at the horizon, the
// sea a teal that darkens with depth, the hearts a strong red, the divers' skin a light peach.
bool IsSky(Rgb c) {
  bool blue = c.b > 170 && c.b > c.r + 25;
  bool haze = c.r > 200 && c.g > 200 && c.b > 150;
  return blue || haze;
}
bool IsSea(Rgb c) { return c.r < 100 && c.g > c.r + 30 && c.b > c.r + 30; }
bool IsHeartRed(Rgb c) { return c.r > 190 && c.g < 110 && c.b < 130; }
bool IsSkin(Rgb c) {
  return std::abs(c.r - 255) <= 8 && std::abs(c.g - 210) <= 10 && std::abs(c.b - 171) <= 10;
}

// The share of the pixels in rows [y0, y1) that `is` accepts.
template <class F>
double RowShare(const sw::Texture& t, int y0, int y1, F is) {
  long n = 0, hit = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < t.width; ++x, ++n) hit += is(At(t, x, y)) ? 1 : 0;
  return n ? double(hit) / double(n) : 0;
}

// Separate red shapes side by side in the top band: columns holding heart red, counted as runs.
int HeartsShown(const sw::Texture& t) {
  const int band = t.height / 8;
  int runs = 0;
  bool inRun = false;
  for (int x = 0; x < t.width; ++x) {
    int red = 0;
    for (int y = 0; y < band; ++y) red += IsHeartRed(At(t, x, y)) ? 1 : 0;
    bool col = red >= std::max(2, t.height / 400);
    if (col && !inRun) ++runs;
    inRun = col;
  }
  return runs;
}

const json* Find(const json& dump, const std::string& path) {
  for (const json& o : dump)
    if (o.value("path", "") == path) return &o;
  return nullptr;
}

// Where the scene puts the character on the picture: through the main camera, whose
// orthographic size is half the picture's height in world units at 9:16, and which shows the
// 9:16 width (and more height) on a narrower picture.
struct ScreenPoint {
  double x = 0, y = 0, pixelsPerUnit = 0;
};
ScreenPoint CharacterOnScreen(const json& dump, int w, int h) {
  ScreenPoint s;
  const json* cam = Find(dump, "Main Camera");
  const json* player = Find(dump, "Player");
  EXPECT_TRUE(cam && player);
  if (!cam || !player) return s;
  double size = 0;
  for (const json& c : (*cam)["components"])
    if (c.value("type", "") == "Camera") size = c.value("orthographicSize", 0.0);
  EXPECT_GT(size, 0);
  s.pixelsPerUnit = std::min(h / (2 * size), w / (2 * size * 9 / 16));
  s.x = w / 2.0 + ((*player)["position"][0].get<double>() - (*cam)["position"][0].get<double>()) *
                      s.pixelsPerUnit;
  s.y = h / 2.0 - ((*player)["position"][1].get<double>() - (*cam)["position"][1].get<double>()) *
                      s.pixelsPerUnit;
  return s;
}

struct Size {
  int w, h;
};
const Size kSizes[] = {{1080, 1920}, {405, 720}, {390, 844}};  // the last a tall phone's

TEST(Screenshot, SkyAtTheTopAndSeaAtTheBottom) {
  for (Size s : kSizes) {
    const Dive& d = DiveOnce(s.w, s.h);
    ASSERT_TRUE(d.standing) << s.w;
    const sw::Texture& t = *d.standing;
    ASSERT_EQ(t.width, s.w);
    ASSERT_EQ(t.height, s.h);
    // The heads-up display covers a little of both bands, a tenth of a 9:16 picture's height
    // (on a taller one the display keeps its size: the band does too); its blue buttons read as
    // sea, some 2 % of the top band.
    const int band = std::min(t.height, t.width * 16 / 9) / 10;
    EXPECT_GT(RowShare(t, 0, band, IsSky), 0.8) << s.w;
    EXPECT_GT(RowShare(t, t.height - band, t.height, IsSea), 0.7) << s.w;
    EXPECT_LT(RowShare(t, 0, band, IsSea), 0.03) << s.w;
    EXPECT_LT(RowShare(t, t.height - band, t.height, IsSky), 0.1) << s.w;
  }
}

TEST(Screenshot, TheCharacterIsDrawnWhereTheSceneSaysItIs) {
  for (Size s : kSizes) {
    const Dive& d = DiveOnce(s.w, s.h);
    ASSERT_TRUE(d.standing && d.rising) << s.w;
    struct Moment {
      const char* what;
      const sw::Texture* picture;
      const json* dump;
    };
    const Moment moments[] = {{"on the ladder top", d.standing.get(), &d.standingDump},
                              {"rising, steered right", d.rising.get(), &d.risingDump}};
    for (const Moment& m : moments) {
      ScreenPoint p = CharacterOnScreen(*m.dump, s.w, s.h);
      // The sprite is 1.2 by 1.6 world units around its position.
      const double halfW = 0.6 * p.pixelsPerUnit, halfH = 0.8 * p.pixelsPerUnit;
      long inside = 0, outside = 0;
      double sx = 0, sy = 0;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          if (!IsSkin(At(*m.picture, x, y))) continue;
          if (std::fabs(x - p.x) <= halfW && std::fabs(y - p.y) <= halfH) {
            ++inside;
            sx += x;
            sy += y;
          } else {
            ++outside;
          }
        }
      const double box = 4 * halfW * halfH;
      EXPECT_GT(inside, long(box * 0.03)) << s.w << " " << m.what;
      EXPECT_LT(outside, inside / 10 + 1) << s.w << " " << m.what;
      if (inside == 0) continue;
      // Skin shows on the face, arms and legs: its middle is near the sprite's.
      EXPECT_NEAR(sx / inside, p.x, halfW * 0.35) << s.w << " " << m.what;
      EXPECT_NEAR(sy / inside, p.y, halfH * 0.35) << s.w << " " << m.what;
    }
  }
}

TEST(Screenshot, AHitTakesOneHeart) {
  for (Size s : kSizes) {
    const Dive& d = DiveOnce(s.w, s.h);
    ASSERT_TRUE(d.standing && d.afterHit) << s.w;
    EXPECT_EQ(HeartsShown(*d.standing), 3) << s.w;
    EXPECT_EQ(HeartsShown(*d.afterHit), 2) << s.w;
  }
}

}  // namespace

namespace {

// The character screen at a frame, after Previous (the yeti) and, when `buy`, a purchase with
// no diamonds: the "not enough diamonds" tip shows from frame 200 for two seconds.
std::shared_ptr<sw::Texture> CharactersAt(int w, int h, const std::string& lang, bool buy) {
  const std::string name = lang + std::to_string(w) + (buy ? "-buy" : "");
  const fs::path dir = seaward::test::TempDir(name);
  seaward::test::WriteFile(dir / "in.txt", std::string("100 click Canvas/Previous\n") +
                                               (buy ? "200 click Canvas/Actions/Buy\n" : ""));
  const seaward::test::GameOutput run = seaward::test::RunGame(
      {"--headless", "--scene", "CHARACTERS", "--frames", "230", "--lang", lang, "--screen",
       std::to_string(w) + "x" + std::to_string(h), "--data-dir", (dir / "data").string(),
       "--input", (dir / "in.txt").string(), "--screenshot", (dir / "shot.png").string() + "@215"});
  EXPECT_EQ(run.status, 0) << run.command << "\n" << run.err;
  return run.status == 0 ? Picture(dir / "shot.png") : nullptr;
}

double Luminance(Rgb c) { return (0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b) / 255.0; }

}  // namespace

// The tip, in both languages and at the window's and a phone's size: the pixels it changes sit
// inside the screen with a margin (nothing clipped at the edges), below the title and the
// character's name (the upper third), on a dark band with light letters.
TEST(Screenshot, TheNotEnoughDiamondsTipReadsOnItsOwnBand) {
  struct Size {
    int w, h;
  };
  for (const std::string lang : {"en", "zh-CHS"}) {
    for (const Size s : {Size{405, 720}, Size{1080, 1920}, Size{390, 844}}) {
      SCOPED_TRACE(lang + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
      auto plain = CharactersAt(s.w, s.h, lang, false);
      auto tipped = CharactersAt(s.w, s.h, lang, true);
      ASSERT_TRUE(plain && tipped);
      int x0 = s.w, x1 = -1, y0 = s.h, y1 = -1;
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          const Rgb a = At(*plain, x, y), b = At(*tipped, x, y);
          if (a.r == b.r && a.g == b.g && a.b == b.b) continue;
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      ASSERT_GE(x1, 0) << "the tip shows";
      const int margin = s.w / 40;
      EXPECT_GE(x0, margin) << "clipped at the left edge";
      EXPECT_LE(x1, s.w - 1 - margin) << "clipped at the right edge";
      EXPECT_GT(y0, s.h / 3) << "over the title or the character's name";
      EXPECT_LT(y1, s.h * 2 / 3) << "over the buttons";
      // Read over the picture: mostly dark, with letters far lighter than it.
      long dark = 0, light = 0, n = 0;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x, ++n) {
          const double l = Luminance(At(*tipped, x, y));
          dark += l < 0.3 ? 1 : 0;
          light += l > 0.85 ? 1 : 0;
        }
      EXPECT_GT(double(dark) / double(n), 0.6);
      EXPECT_GT(light, 0) << "no letters";
      EXPECT_GT(double(light) / double(n), 0.02);
    }
  }
}
