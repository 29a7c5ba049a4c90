#include "platform/render/font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

namespace sw {
namespace {

const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

std::string GameFontPath() {
#ifdef SEAWARD_SOURCE_DIR
  return std::string(SEAWARD_SOURCE_DIR) + "/assets/Fonts/seaward.ttf";
#else
  return "assets/Fonts/seaward.ttf";
#endif
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

std::shared_ptr<Font> LoadOrSkip(const std::string& path) {
  std::string error;
  auto font = Font::LoadFile(path, &error);
  EXPECT_TRUE(font) << error;
  return font;
}

TextStyle TopLeft(float size) {
  TextStyle s;
  s.fontSize = size;
  s.hAlign = HAlign::Left;
  s.vAlign = VAlign::Top;
  return s;
}

float Bottom(const GlyphQuad& q) { return q.dst.y + q.dst.h; }
float Right(const GlyphQuad& q) { return q.dst.x + q.dst.w; }

// The atlas really holds ink where a quad samples it.
bool CellHasInk(const Texture& atlas, const GlyphQuad& q) {
  int x0 = static_cast<int>(q.uv.x * atlas.width), y0 = static_cast<int>(q.uv.y * atlas.height);
  int x1 = static_cast<int>((q.uv.x + q.uv.w) * atlas.width);
  int y1 = static_cast<int>((q.uv.y + q.uv.h) * atlas.height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (atlas.GetPixel(x, y).a > 0.5f) return true;
    }
  }
  return false;
}

// Both the system font and the game's own subset must lay out the same way.
class FontFiles : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!Exists(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    // Loaded once per file: the system collection is several megabytes.
    static std::map<std::string, std::shared_ptr<Font>> loaded;
    auto& font = loaded[GetParam()];
    if (!font) font = LoadOrSkip(GetParam());
    font_ = font;
    ASSERT_TRUE(font_);
  }
  std::shared_ptr<Font> font_;
};

TEST_P(FontFiles, LatinAndChineseGlyphsAdvanceAndSampleInk) {
  for (const char* text : {"Seaward 17m", "海上梯子"}) {
    TextLayout l = font_->Layout(text, 1000, 200, TopLeft(36));
    ASSERT_NE(l.atlas, nullptr);
    const size_t expected = std::string(text) == "Seaward 17m" ? 10 : 4;  // the space has no quad
    ASSERT_EQ(l.glyphs.size(), expected) << text;
    EXPECT_FLOAT_EQ(l.chosenSize, 36);
    EXPECT_GT(l.width, 0);
    EXPECT_GT(l.height, 30);
    for (size_t i = 0; i < l.glyphs.size(); ++i) {
      const GlyphQuad& q = l.glyphs[i];
      if (i > 0) {
        EXPECT_GT(q.dst.x, l.glyphs[i - 1].dst.x) << text << " glyph " << i;
      }
      EXPECT_GT(q.dst.w, 0);
      EXPECT_GT(q.dst.h, 0);
      EXPECT_GE(q.uv.x, 0);
      EXPECT_GE(q.uv.y, 0);
      EXPECT_LE(q.uv.x + q.uv.w, 1);
      EXPECT_LE(q.uv.y + q.uv.h, 1);
      EXPECT_TRUE(CellHasInk(*l.atlas, q)) << text << " glyph " << i;
      EXPECT_GE(q.dst.y, -1);  // inside the box from the top
      EXPECT_LE(Right(q), l.width + 2);
    }
  }
  // Chinese glyphs are square-ish and about one em wide.
  TextLayout cjk = font_->Layout("海上", 1000, 200, TopLeft(36));
  EXPECT_NEAR(cjk.width, 72, 8);
}

TEST_P(FontFiles, SizeTagShrinksOnlyTheTaggedGlyphsOnTheSameBaseline) {
  TextLayout plain = font_->Layout("33M", 1000, 100, TopLeft(5));
  TextLayout tagged = font_->Layout("33<size=3.2>M", 1000, 100, TopLeft(5));
  ASSERT_EQ(plain.glyphs.size(), 3u);
  ASSERT_EQ(tagged.glyphs.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(tagged.glyphs[i].dst.w, plain.glyphs[i].dst.w);
    EXPECT_FLOAT_EQ(tagged.glyphs[i].dst.y, plain.glyphs[i].dst.y);
  }
  EXPECT_NEAR(tagged.glyphs[2].dst.h / plain.glyphs[2].dst.h, 3.2f / 5, 0.02f);
  EXPECT_NEAR(tagged.glyphs[2].dst.w / plain.glyphs[2].dst.w, 3.2f / 5, 0.02f);
  // Digits and capitals stand on the baseline, so their cells end at about the same height.
  EXPECT_NEAR(Bottom(tagged.glyphs[2]), Bottom(tagged.glyphs[1]), 0.3f);
  EXPECT_LT(tagged.width, plain.width);

  // A closing tag returns to the outer size; an unclosed one runs to the end.
  TextLayout closed = font_->Layout("H<size=2>H</size>H", 1000, 100, TopLeft(10));
  ASSERT_EQ(closed.glyphs.size(), 3u);
  EXPECT_NEAR(closed.glyphs[1].dst.h, closed.glyphs[0].dst.h * 0.2f, 0.05f);
  EXPECT_FLOAT_EQ(closed.glyphs[2].dst.h, closed.glyphs[0].dst.h);
  TextLayout open = font_->Layout("H<size=20>HH", 1000, 100, TopLeft(10));
  ASSERT_EQ(open.glyphs.size(), 3u);
  EXPECT_NEAR(open.glyphs[2].dst.h, open.glyphs[0].dst.h * 2, 0.1f);
  // The bigger glyphs make the line taller, pushing the baseline down for all of it.
  EXPECT_GT(open.glyphs[0].dst.y, closed.glyphs[0].dst.y);
}

TEST_P(FontFiles, UnknownTagsAreStrippedAndStrayBracketsAreText) {
  TextLayout plain = font_->Layout("Hi there", 1000, 100, TopLeft(20));
  TextLayout marked =
      font_->Layout("<b>Hi</b> <color=#ff0000>there</color>", 1000, 100, TopLeft(20));
  ASSERT_EQ(marked.glyphs.size(), plain.glyphs.size());
  for (size_t i = 0; i < plain.glyphs.size(); ++i) {
    EXPECT_EQ(marked.glyphs[i].dst, plain.glyphs[i].dst) << i;
  }
  EXPECT_EQ(font_->Layout("1 < 2 > 0", 1000, 100, TopLeft(20)).glyphs.size(), 5u);
  EXPECT_EQ(font_->Layout("<", 1000, 100, TopLeft(20)).glyphs.size(), 1u);
  EXPECT_EQ(font_->Layout("<size=", 1000, 100, TopLeft(20)).glyphs.size(), 6u);
}

TEST_P(FontFiles, AutoSizeFitsTheBoxWithinItsBounds) {
  TextStyle s = TopLeft(36);
  s.autoSize = true;
  s.minSize = 10;
  s.maxSize = 72;
  const float boxW = 300, boxH = 80;
  TextLayout shortText = font_->Layout("SEA", boxW, boxH, s);
  TextLayout longText = font_->Layout("SEAWARD SEAWARD", boxW, boxH, s);
  EXPECT_GT(shortText.chosenSize, longText.chosenSize);
  for (const TextLayout* l : {&shortText, &longText}) {
    EXPECT_GE(l->chosenSize, 10);
    EXPECT_LE(l->chosenSize, 72);
    EXPECT_LE(l->width, boxW + 0.01f);
    EXPECT_LE(l->height, boxH + 0.01f);
  }
  // Largest that fits: one size up would not fit.
  TextStyle bigger = s;
  bigger.autoSize = false;
  bigger.fontSize = longText.chosenSize + 1;
  TextLayout over = font_->Layout("SEAWARD SEAWARD", boxW, boxH, bigger);
  EXPECT_TRUE(over.width > boxW || over.height > boxH);

  EXPECT_FLOAT_EQ(font_->Layout("i", boxW, 200, s).chosenSize, 72);  // capped at the maximum
  TextLayout tooLong = font_->Layout(std::string(200, 'W'), boxW, boxH, s);
  EXPECT_FLOAT_EQ(tooLong.chosenSize, 10);  // never below the minimum, even if it overflows

  // With wrapping, a longer text takes more lines and a smaller size, still inside the box.
  s.wrap = true;
  TextLayout wrapped = font_->Layout("a ladder over the sea grows with every dive", boxW, 200, s);
  EXPECT_LE(wrapped.height, 200.01f);
  EXPECT_LE(wrapped.width, boxW + 0.01f);
  EXPECT_LT(wrapped.chosenSize, 72);
  EXPECT_GT(wrapped.chosenSize, 10);

  // World-space labels use fractional bounds and get a fractional size.
  TextStyle world = TopLeft(5);
  world.autoSize = true;
  world.minSize = 0.5f;
  world.maxSize = 8.5f;
  TextLayout w = font_->Layout("17m", 6, 8, world);
  EXPECT_GT(w.chosenSize, 0.5f);
  EXPECT_LT(w.chosenSize, 8.5f);
  EXPECT_NEAR(w.width, 6, 0.05f);
}

TEST_P(FontFiles, AutoSizeScalesSizeTagsWithTheChosenSize) {
  TextStyle s = TopLeft(40);
  s.autoSize = true;
  s.minSize = 5;
  s.maxSize = 200;
  TextLayout l = font_->Layout("H<size=20>H", 120, 1000, s);
  ASSERT_EQ(l.glyphs.size(), 2u);
  EXPECT_LT(l.chosenSize, 200);
  EXPECT_NEAR(l.glyphs[1].dst.h / l.glyphs[0].dst.h, 0.5f, 0.02f);
  EXPECT_LE(l.width, 120.01f);
}

TEST_P(FontFiles, UpperCaseMatchesTypedCapitals) {
  TextStyle s = TopLeft(30);
  s.upperCase = true;
  TextLayout mapped = font_->Layout("best <size=20>score</size>", 1000, 100, s);
  s.upperCase = false;
  TextLayout typed = font_->Layout("BEST <size=20>SCORE</size>", 1000, 100, s);
  ASSERT_EQ(mapped.glyphs.size(), typed.glyphs.size());
  for (size_t i = 0; i < typed.glyphs.size(); ++i) {
    EXPECT_EQ(mapped.glyphs[i].dst, typed.glyphs[i].dst) << i;
    EXPECT_EQ(mapped.glyphs[i].uv, typed.glyphs[i].uv) << i;
  }
  // Tags themselves are not upper-cased into something unknown.
  EXPECT_LT(mapped.glyphs.back().dst.h, mapped.glyphs.front().dst.h);
}

TEST_P(FontFiles, AlignmentPlacesTextInTheBox) {
  const float boxW = 400, boxH = 300;
  TextStyle s = TopLeft(32);
  s.hAlign = HAlign::Center;
  s.vAlign = VAlign::Middle;
  TextLayout c = font_->Layout("HHH\nH", boxW, boxH, s);
  ASSERT_EQ(c.glyphs.size(), 4u);
  // Each line is centred on its own: equal margins within a pixel.
  EXPECT_NEAR(c.glyphs[0].dst.x, boxW - Right(c.glyphs[2]), 1.0f);
  EXPECT_NEAR(c.glyphs[3].dst.x, boxW - Right(c.glyphs[3]), 1.0f);
  EXPECT_GT(c.glyphs[3].dst.y, c.glyphs[0].dst.y + 20);  // the second line is lower

  TextStyle top = s, bottom = s, left = s, right = s;
  top.vAlign = VAlign::Top;
  bottom.vAlign = VAlign::Bottom;
  left.hAlign = HAlign::Left;
  right.hAlign = HAlign::Right;
  TextLayout t = font_->Layout("HHH\nH", boxW, boxH, top);
  TextLayout b = font_->Layout("HHH\nH", boxW, boxH, bottom);
  TextLayout l = font_->Layout("HHH\nH", boxW, boxH, left);
  TextLayout r = font_->Layout("HHH\nH", boxW, boxH, right);
  EXPECT_NEAR(c.glyphs[0].dst.y - t.glyphs[0].dst.y, (boxH - c.height) / 2, 0.01f);
  EXPECT_NEAR(b.glyphs[0].dst.y - t.glyphs[0].dst.y, boxH - c.height, 0.01f);
  EXPECT_LT(l.glyphs[0].dst.x, 5);
  EXPECT_GT(Right(r.glyphs[2]), boxW - 5);
  EXPECT_LE(Right(r.glyphs[2]), boxW + 2);
  // Left-aligned lines start together; right-aligned lines end together.
  EXPECT_FLOAT_EQ(l.glyphs[0].dst.x, l.glyphs[3].dst.x);
  EXPECT_FLOAT_EQ(Right(r.glyphs[2]), Right(r.glyphs[3]));
}

TEST_P(FontFiles, WrapKeepsLinesInsideTheBox) {
  TextStyle s = TopLeft(24);
  s.wrap = true;
  struct Case {
    const char* text;
    float boxW;
  };
  const Case cases[] = {
      {"hold to crouch, release to jump", 150},
      {"按住下蹲松开跳跃点击屏幕转向", 100},  // no spaces: breaks between characters
      {"Supercalifragilistic", 60},           // one word wider than the box
  };
  for (const Case& c : cases) {
    TextLayout l = font_->Layout(c.text, c.boxW, 1000, s);
    ASSERT_FALSE(l.glyphs.empty()) << c.text;
    int lines = 1;
    for (size_t i = 1; i < l.glyphs.size(); ++i) {
      if (l.glyphs[i].dst.y > l.glyphs[i - 1].dst.y + 10) ++lines;
    }
    EXPECT_GE(lines, 2) << c.text;
    EXPECT_LE(l.width, c.boxW + 0.01f) << c.text;
    for (const GlyphQuad& q : l.glyphs) EXPECT_LE(Right(q), c.boxW + 2) << c.text;
  }
  // Without wrap the same text stays on one line.
  s.wrap = false;
  TextLayout one = font_->Layout("hold to crouch, release to jump", 150, 1000, s);
  EXPECT_GT(one.width, 150);
  EXPECT_FLOAT_EQ(one.glyphs.front().dst.y + one.glyphs.front().dst.h,
                  font_->Layout("h", 150, 1000, s).glyphs[0].dst.y +
                      font_->Layout("h", 150, 1000, s).glyphs[0].dst.h);
}

TEST_P(FontFiles, InvalidUtf8NeverCrashes) {
  std::mt19937 rng(11);
  std::string noise(300, '\0');
  for (char& ch : noise) ch = static_cast<char>(rng());
  const std::string cases[] = {
      "\xff",
      "\xc3",
      "\xe6\xb5",
      "\xf0\x9f\x98",
      "\xed\xa0\x80",
      "\xc0\xaf",
      "\xf8\x88\x80\x80",
      "a\x80z",
      "<size=\xff>x",
      noise,
      std::string("a\0b", 3),
  };
  for (const std::string& text : cases) {
    TextStyle s = TopLeft(20);
    s.wrap = true;
    s.autoSize = true;
    TextLayout l = font_->Layout(text, 200, 200, s);
    EXPECT_GE(l.width, 0);
  }
  // A bad byte becomes one replacement character, and the letters around it survive.
  TextLayout bad = font_->Layout("a\xffz", 1000, 100, TopLeft(20));
  TextLayout good = font_->Layout("az", 1000, 100, TopLeft(20));
  EXPECT_GT(bad.width, good.width);
  EXPECT_GE(bad.glyphs.size(), 2u);
}

TEST_P(FontFiles, DegenerateInputsGiveEmptyLayouts) {
  EXPECT_TRUE(font_->Layout("", 100, 100, TopLeft(20)).glyphs.empty());
  EXPECT_TRUE(font_->Layout("abc", 100, 100, TopLeft(0)).glyphs.empty());
  EXPECT_TRUE(font_->Layout("<size=10></size>", 100, 100, TopLeft(20)).glyphs.empty());
  TextStyle s = TopLeft(20);
  s.wrap = true;
  EXPECT_EQ(font_->Layout("abc", 0, 100, s).glyphs.size(), 3u);  // one glyph per line
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontFiles, ::testing::Values(kSystemFont, GameFontPath()),
                         [](const auto& info) { return info.index == 0 ? "System" : "Game"; });

TEST(Font, AtlasGrowsForManyGlyphsAndTellsOldLayoutsTheyAreStale) {
  if (!Exists(kSystemFont)) GTEST_SKIP();
  auto font = LoadOrSkip(kSystemFont);
  ASSERT_TRUE(font);
  TextLayout first = font->Layout("A", 100, 100, TopLeft(20));
  const Texture* atlas = first.atlas;
  const uint64_t version = atlas->version;
  EXPECT_EQ(first.atlasEpoch, font->atlasEpoch());
  EXPECT_EQ(font->Layout("A", 100, 100, TopLeft(20)).atlas->version, version);  // cached

  // Six hundred distinct hanzi do not fit a 1024 square at 64 px per em.
  std::string many;
  for (uint32_t cp = 0x4E00; cp < 0x4E00 + 600; ++cp) {
    many += static_cast<char>(0xE0 | (cp >> 12));
    many += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    many += static_cast<char>(0x80 | (cp & 0x3F));
  }
  TextLayout big = font->Layout(many, 100000, 100, TopLeft(20));
  EXPECT_EQ(big.atlas, atlas);  // the same texture object, enlarged
  EXPECT_GT(atlas->version, version);
  EXPECT_GT(atlas->width * atlas->height, 1024 * 1024);
  EXPECT_NE(first.atlasEpoch, font->atlasEpoch());
  EXPECT_EQ(big.atlasEpoch, font->atlasEpoch());
  EXPECT_GT(big.glyphs.size(), 500u);
  for (size_t i = 0; i < big.glyphs.size(); i += 37) {
    EXPECT_TRUE(CellHasInk(*atlas, big.glyphs[i])) << i;
  }
  TextLayout again = font->Layout("A", 100, 100, TopLeft(20));
  EXPECT_TRUE(CellHasInk(*atlas, again.glyphs[0]));
}

TEST(Font, LoadErrorsNameTheFile) {
  std::string error;
  const std::string missing = ::testing::TempDir() + "no-such-font.ttf";
  EXPECT_FALSE(Font::LoadFile(missing, &error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;

  const std::string dir = ::testing::TempDir();
  error.clear();
  EXPECT_FALSE(Font::LoadFile(dir, &error));
  EXPECT_NE(error.find(dir), std::string::npos) << error;

  std::vector<uint8_t> real;
  if (Exists(kSystemFont)) {
    std::ifstream in(kSystemFont, std::ios::binary);
    real.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::mt19937 rng(5);
  std::vector<uint8_t> noise(5000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"empty", {}}, {"random bytes", noise}};
  if (!real.empty()) {
    cases.push_back({"truncated collection header", {real.begin(), real.begin() + 14}});
    cases.push_back({"truncated font", {real.begin(), real.begin() + 4000}});
  }
  const std::string path = ::testing::TempDir() + "broken.ttf";
  for (const Case& c : cases) {
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    }
    error.clear();
    EXPECT_FALSE(Font::LoadFile(path, &error)) << c.what;
    EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
  }
  std::remove(path.c_str());
}

// The game's font with one part of it damaged, each in a way that once crashed the glyph lookup
// or the layout. Every one either fails to load with a line naming the file, or lays out text.
struct FontBytesEditor {
  std::vector<uint8_t> b;
  uint32_t U32(size_t at) const {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           b[at + 3];
  }
  uint16_t U16(size_t at) const { return uint16_t((b[at] << 8) | b[at + 1]); }
  void Put16(size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
  }
  void Put32(size_t at, uint32_t v) {
    Put16(at, uint16_t(v >> 16));
    Put16(at + 2, uint16_t(v));
  }
  size_t Table(const char* tag) const {
    for (size_t t = 0; t < U16(4); ++t)
      if (std::memcmp(&b[12 + 16 * t], tag, 4) == 0) return U32(12 + 16 * t + 8);
    return 0;
  }
  // The first character-map subtable of `format`, or 0.
  size_t Subtable(uint16_t format) const {
    const size_t cmap = Table("cmap");
    for (size_t e = 0; e < U16(cmap + 2); ++e) {
      const size_t sub = cmap + U32(cmap + 4 + 8 * e + 4);
      if (U16(sub) == format) return sub;
    }
    return 0;
  }
  size_t Glyph(uint32_t g) const {  // where glyph g's data starts
    const size_t loca = Table("loca"), glyf = Table("glyf");
    return glyf + (U16(Table("head") + 50) == 0 ? 2u * U16(loca + 2 * g) : U32(loca + 4 * g));
  }
};

TEST(Font, DamagedTablesNeverCrash) {
  std::ifstream in(GameFontPath(), std::ios::binary);
  const FontBytesEditor good{{std::istreambuf_iterator<char>(in), {}}};
  ASSERT_GT(good.b.size(), 10000u);
  ASSERT_NE(good.Subtable(4), 0u);
  struct Case {
    const char* what;
    std::function<void(FontBytesEditor&)> damage;
  };
  std::vector<Case> cases = {
      {"a character map pointing far away",
       [](FontBytesEditor& f) { f.Put32(f.Table("cmap") + 8, 0x7ffffff0); }},
      {"a character map with a huge segment count",
       [](FontBytesEditor& f) { f.Put16(f.Subtable(4) + 6, 0xfffe); }},
      {"glyph locations far past their table",
       [](FontBytesEditor& f) {
         const size_t loca = f.Table("loca");
         for (size_t i = 2; i < 400; i += 2) f.Put16(loca + i, 0xfff0);
       }},
      {"more metrics than the table holds",
       [](FontBytesEditor& f) { f.Put16(f.Table("hhea") + 34, 0xffff); }},
      {"a glyph made of itself",
       [](FontBytesEditor& f) {
         const size_t g = f.Glyph(36);  // a Latin letter's outline, long enough to rewrite
         f.Put16(g, 0xffff);            // composite
         f.Put16(g + 10, 0);            // one component, no more after it
         f.Put16(g + 12, 36);           // ... which is the glyph itself
       }},
      {"a glyph box a thousand ems wide",
       [](FontBytesEditor& f) {
         f.Put16(f.Table("head") + 18, 16);  // 16 units an em
         for (uint32_t g = 1; g < 200; ++g) {
           f.Put16(f.Glyph(g) + 2, 0x8001);  // xMin
           f.Put16(f.Glyph(g) + 6, 0x7fff);  // xMax
         }
       }},
      {"kerning offsets pointing past the table",
       [](FontBytesEditor& f) {
         if (const size_t gpos = f.Table("GPOS")) f.Put16(gpos + 8, 0xfff0);
       }},
  };
  // And bytes flipped anywhere in the tables the layout reads.
  std::mt19937 rng(12);
  for (int i = 0; i < 24; ++i) {
    cases.push_back({"flipped bytes", [seed = rng()](FontBytesEditor& f) {
                       std::mt19937 r(seed);
                       const char* tags[] = {"cmap", "loca", "hmtx", "hhea", "GPOS", "glyf"};
                       const char* tag = tags[r() % 6];
                       const size_t at = f.Table(tag);
                       // A table near the end of the file has fewer than 4096 bytes after it.
                       for (int k = 0; k < 16; ++k)
                         f.b[(at + r() % 4096) % f.b.size()] ^= uint8_t(1 + r() % 255);
                     }});
  }
  const std::string path = ::testing::TempDir() + "damaged.ttf";
  int loaded = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontBytesEditor f = good;
    c.damage(f);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(f.b.data()), std::streamsize(f.b.size()));
    std::string error;
    auto font = Font::LoadFile(path, &error);
    if (!font) {
      EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
      continue;
    }
    ++loaded;
    TextStyle style = TopLeft(60);
    style.wrap = true;
    TextLayout layout =
        font->Layout("Seaward 海上 0123 AVAWTo <size=30>M</size> \xef\xbf\xbd", 900, 400, style);
    EXPECT_TRUE(std::isfinite(layout.width)) << c.what;
  }
  std::remove(path.c_str());
  EXPECT_GT(loaded, 0) << "some damage is harmless and must still load";
}

// A glyph whose outline counts more points or instructions than its bytes hold, or whose
// contours make the rasteriser look past its last point, would be read past its end when it is
// drawn (past the file, for the last one): the font is refused.
TEST(Font, AGlyphThatRunsPastItsBytesIsRefused) {
  std::ifstream in(GameFontPath(), std::ios::binary);
  const FontBytesEditor good{{std::istreambuf_iterator<char>(in), {}}};
  const size_t g = good.Glyph(36);  // a Latin letter's simple outline
  ASSERT_GT(int16_t(good.U16(g)), 0);
  uint32_t twoContours = 1;  // a simple outline of more than one contour ('O', 'A', ...)
  while (good.Glyph(twoContours) == good.Glyph(twoContours + 1) ||
         int16_t(good.U16(good.Glyph(twoContours))) < 2)
    ++twoContours;
  const size_t m = good.Glyph(twoContours);
  const struct {
    const char* what;
    uint32_t glyph;
    std::function<void(FontBytesEditor&)> damage;
  } cases[] = {
      {"points", 36, [g](FontBytesEditor& f) { f.Put16(g + 10 + 2 * (f.U16(g) - 1), 0xfff0); }},
      {"instructions", 36, [g](FontBytesEditor& f) { f.Put16(g + 10 + 2 * f.U16(g), 0xfff0); }},
      // The first contour ends just before the last point, which then begins a contour of its
      // own off the curve: the rasteriser would look one point past the end for its start.
      {"a last contour of one point off the curve", twoContours,
       [m](FontBytesEditor& f) {
         const uint16_t contours = f.U16(m), last = f.U16(m + 8 + 2 * contours);
         f.Put16(m + 10, uint16_t(last - 1));
         size_t at = m + 12 + 2 * contours;
         at += f.U16(at - 2);
         size_t flag = at;  // the flag byte that covers the last point
         for (uint32_t i = 0; i <= last; ++at) {
           flag = at;
           i += 1 + ((f.b[at] & 8) ? f.b[++at] : 0);
         }
         f.b[flag] &= uint8_t(~1);
       }},
  };
  const std::string path = ::testing::TempDir() + "glyph-past-its-bytes.ttf";
  for (const auto& c : cases) {
    FontBytesEditor f = good;
    c.damage(f);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(f.b.data()), std::streamsize(f.b.size()));
    std::string error;
    EXPECT_EQ(Font::LoadFile(path, &error), nullptr) << c.what;
    EXPECT_NE(error.find("font glyph " + std::to_string(c.glyph) + " is truncated"),
              std::string::npos)
        << c.what << ": " << error;
  }
  std::remove(path.c_str());
}

TEST(Font, StripRichTextRemovesOnlyTags) {
  const std::pair<const char*, const char*> cases[] = {
      {"33<size=3.2>M</size>", "33M"},
      {"<b>best</b> 120", "best 120"},
      {"1 < 2 > 0", "1 < 2 > 0"},
      {"<size=5>open", "open"},
      {"a<", "a<"},
      {"海<size=10>上</size>", "海上"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(StripRichText(in), out) << in;
}

}  // namespace
}  // namespace sw
