// Labels painted once with their shadow, and pictures kept at the size they are drawn.
#include "platform/render/label_bake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/backends/sdl_render.h"
#include "platform/scene/resources.h"
#include "tests/harness.h"

namespace sw {
namespace {

std::shared_ptr<Font> GameFont() {
  seaward::test::Fresh();
  return Resources::DefaultFont();
}

LabelLook Look(const std::string& text, float pixels) {
  LabelLook look;
  look.text = text;
  look.style.fontSize = 64;
  look.style.color = {1, 0.9f, 0.2f, 1};
  look.boxW = 400;
  look.boxH = 100;
  look.pixelsX = look.pixelsY = pixels;
  look.shadow = {0.1f, 0.1f, 0.3f, 0.6f};
  const float d = 3 * 0.7071f;
  look.shadowOffsets = {{2, -3}};
  for (Vec2 r : {Vec2{3, 0}, {d, d}, {0, 3}, {-d, d}, {-3, 0}, {-d, -d}, {0, -3}, {d, -d}})
    look.shadowOffsets.push_back(Vec2{2, -3} + r);
  return look;
}

DrawQuad Quad(const Texture* t, Rect uv, float x, float y, float w, float h, Color c) {
  DrawQuad q;
  q.texture = t;
  q.color = c;
  q.v[0] = {x, y, uv.x, uv.y};
  q.v[1] = {x + w, y, uv.x + uv.w, uv.y};
  q.v[2] = {x + w, y + h, uv.x + uv.w, uv.y + uv.h};
  q.v[3] = {x, y + h, uv.x, uv.y + uv.h};
  return q;
}

// Painted once, a label with a ringed shadow looks as its glyphs drawn one copy over another
// did: the same picture over a background, up to the sampling of the glyphs' edges.
TEST(LabelBake, PaintedOnceItLooksAsItsCopiesDrawnOneOverAnother) {
  auto font = GameFont();
  ASSERT_TRUE(font);
  const LabelLook look = Look("Height 12", 1);
  Rect rect;
  auto baked = BakeLabel(*font, look, &rect);
  ASSERT_TRUE(baked);
  const TextLayout l = font->Layout(look.text, look.boxW, look.boxH, look.style);

  DrawList copies, once;
  for (DrawList* d : {&copies, &once}) {
    d->screenWidth = 440;
    d->screenHeight = 140;
    d->clear = {0.4f, 0.7f, 0.9f, 1};
  }
  const float left = 20, top = 20;  // the box's top-left on the screen
  auto glyphs = [&](Color c, Vec2 off) {
    for (const GlyphQuad& g : l.glyphs)
      copies.quads.push_back(
          Quad(l.atlas, g.uv, left + g.dst.x + off.x, top + g.dst.y - off.y, g.dst.w, g.dst.h, c));
  };
  for (Vec2 off : look.shadowOffsets) glyphs(look.shadow, off);
  glyphs(look.style.color, {0, 0});
  once.quads.push_back(
      Quad(baked.get(), {0, 0, 1, 1}, left + rect.x, top + rect.y, rect.w, rect.h, {1, 1, 1, 1}));
  EXPECT_EQ(rect.w, float(baked->width)) << "a pixel a layout unit";

  std::vector<uint8_t> a, b;
  std::string error;
  ASSERT_TRUE(RenderToPixels(copies, &a, &error)) << error;
  ASSERT_TRUE(RenderToPixels(once, &b, &error)) << error;
  double total = 0;
  size_t off = 0, inked = 0;
  for (size_t i = 0; i < a.size(); i += 4) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
    total += d;
    off += d > 40;
    inked += a[i] != 102 || a[i + 1] != 179;
  }
  const size_t pixels = a.size() / 4;
  ASSERT_GT(inked, pixels / 20) << "the label shows";
  EXPECT_LT(total / double(pixels), 3.0) << "mean difference per pixel";
  EXPECT_LT(off, inked / 5) << "pixels far apart (edges), of those the label touches";
}

TEST(LabelBake, NothingToPaintOrTooLargeGivesNoPicture) {
  auto font = GameFont();
  ASSERT_TRUE(font);
  Rect rect;
  EXPECT_FALSE(BakeLabel(*font, Look("", 1), &rect)) << "no text";
  EXPECT_FALSE(BakeLabel(*font, Look("   ", 1), &rect)) << "spaces only";
  EXPECT_FALSE(BakeLabel(*font, Look("12", 1e6f), &rect)) << "a scale no screen has";
  EXPECT_FALSE(BakeLabel(*font, Look("12", 0), &rect));
  EXPECT_FALSE(BakeLabel(*font, Look("12", std::nanf("")), &rect));
}

// A label keeps its picture while it looks the same, is painted again into the same texture when
// it changes, is drawn scaled while its scale moves and painted at the scale once it holds, and
// gives its picture back once no longer drawn.
TEST(LabelBake, APictureIsPaintedOnlyWhenTheLabelChanges) {
  auto font = GameFont();
  ASSERT_TRUE(font);
  LabelBakes bakes;
  int owner = 0;
  const BakedLabel first = bakes.Get(&owner, *font, Look("12 m", 1));
  ASSERT_TRUE(first.texture);
  const uint64_t version = first.texture->version;
  bakes.EndPicture();
  const BakedLabel same = bakes.Get(&owner, *font, Look("12 m", 1));
  EXPECT_EQ(same.texture, first.texture);
  EXPECT_EQ(same.texture->version, version) << "not painted again";

  const int narrow = first.texture->width;
  const BakedLabel longer = bakes.Get(&owner, *font, Look("1234 m", 1));
  EXPECT_EQ(longer.texture, first.texture) << "the same texture, painted again";
  EXPECT_GT(longer.texture->version, version);
  EXPECT_GT(longer.texture->width, narrow);

  const uint64_t before = longer.texture->version;
  const BakedLabel moving = bakes.Get(&owner, *font, Look("1234 m", 1.5f));
  EXPECT_EQ(moving.texture->version, before) << "a scale on the way: drawn scaled";
  EXPECT_EQ(moving.rect, longer.rect);
  const BakedLabel held = bakes.Get(&owner, *font, Look("1234 m", 1.5f));
  EXPECT_GT(held.texture->version, before) << "the scale held: painted at it";
  EXPECT_GT(held.texture->width, longer.rect.w * 1.4f);

  int other = 0;
  bakes.Get(&other, *font, Look("1234 m", 1.5f));
  EXPECT_EQ(bakes.size(), 2u) << "one picture a label";
  for (uint64_t i = 0; i <= LabelBakes::kForgetAfter; ++i) {
    bakes.Get(&other, *font, Look("1234 m", 1.5f));
    bakes.EndPicture();
  }
  EXPECT_EQ(bakes.size(), 1u) << "the label no longer drawn is forgotten";
}

// Scaled down, each pixel is the average of those it covers, weighed by their alpha (no dark rim
// from transparent neighbours); scaled up, the ends keep their colour.
TEST(Resample, AveragesWhatEachPixelCoversAndKeepsEdgesTheirColour) {
  // 4x2: red, green, red over transparent black, blue over white.
  const uint8_t src[4 * 2 * 4] = {
      255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0,   255, 0,   255, 0,   255,  //
      255, 0, 0, 255, 0,   0, 0, 0,   0, 0,   255, 255, 255, 255, 255, 255};
  uint8_t half[2 * 1 * 4];
  ResamplePixels(src, 4, 2, half, 2, 1);
  // Left: three red, one transparent: red at three quarters.
  EXPECT_EQ(half[0], 255);
  EXPECT_EQ(half[1], 0);
  EXPECT_NEAR(half[3], 191, 1);
  // Right: two green, a blue, a white, all opaque.
  EXPECT_NEAR(half[4], 64, 1);
  EXPECT_NEAR(half[5], 191, 1);
  EXPECT_NEAR(half[6], 128, 1);
  EXPECT_EQ(half[7], 255);

  const uint8_t pair[2 * 4] = {0, 0, 0, 255, 200, 100, 0, 255};
  uint8_t wide[8 * 4];
  ResamplePixels(pair, 2, 1, wide, 8, 1);
  EXPECT_EQ(wide[0], 0) << "the left end stays black";
  EXPECT_EQ(wide[7 * 4], 200) << "the right end keeps its colour";
  for (int x = 1; x < 8; ++x) EXPECT_GE(wide[x * 4], wide[(x - 1) * 4]) << "a ramp between";
}

// The renderer keeps a picture at the size it is drawn: a copy made once and copied, not
// resampled every frame; a size on the way is drawn from the copy there is.
TEST(Resample, TheRendererCopiesAPictureAtTheSizeItIsDrawn) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(renderer);
  {
    SdlRenderer drawer(renderer);
    // Columns a pixel wide, black and white: halved, every pixel is their grey.
    auto stripes = std::make_shared<Texture>(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const float v = x % 2 ? 1.0f : 0.0f;
        stripes->SetPixel(x, y, {v, v, v, 1});
      }
    stripes->Apply();
    DrawList list;
    list.screenWidth = list.screenHeight = 64;
    list.quads.push_back(Quad(stripes.get(), {0, 0, 1, 1}, 0, 0, 32, 32, {1, 1, 1, 1}));
    drawer.Draw(list, SDL_Rect{0, 0, 64, 64});
    std::vector<uint8_t> px(64 * 64 * 4);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), 256), 0);
    for (int x : {0, 1, 2, 3, 17, 30}) EXPECT_NEAR(px[(5 * 64 + x) * 4], 128, 1) << x;
    EXPECT_EQ(drawer.UploadCount(), 1u);

    // Growing a pixel a frame: drawn from the copy it has; the size it stops at gets its own.
    for (int w = 33; w < 40; ++w) {
      list.quads[0] = Quad(stripes.get(), {0, 0, 1, 1}, 0, 0, float(w), float(w), {1, 1, 1, 1});
      drawer.Draw(list, SDL_Rect{0, 0, 64, 64});
    }
    EXPECT_EQ(drawer.UploadCount(), 1u);
    drawer.Draw(list, SDL_Rect{0, 0, 64, 64});
    EXPECT_EQ(drawer.UploadCount(), 2u);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace sw
