// What opaque layers hide is left out of the draw list, and only that: the sky and the sea cover
// the clear, a layer with see-through rows hides only beneath its solid ones, and nothing
// transparent, turned or narrower than the screen hides anything.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/backends/sdl_render.h"
#include "platform/builtin/render.h"
#include "platform/render/draw_list.h"
#include "platform/render/texture.h"

namespace {

constexpr int W = 100, H = 200;

sw::DrawQuad Quad(const sw::Texture* t, float x0, float y0, float x1, float y1, float a = 1) {
  sw::DrawQuad q;
  q.texture = t;
  q.color = {1, 1, 1, a};
  q.v[0] = {x0, y0, 0, 0};
  q.v[1] = {x1, y0, 1, 0};
  q.v[2] = {x1, y1, 1, 1};
  q.v[3] = {x0, y1, 0, 1};
  return q;
}

// A picture whose rows [first, last] are opaque and the rest see-through.
std::shared_ptr<sw::Texture> Picture(int h, int first, int last) {
  auto t = std::make_shared<sw::Texture>(4, h);
  t->opaqueFirst = first;
  t->opaqueLast = last;
  t->opaqueKnown = true;
  return t;
}

TEST(HideCovered, OpaqueBandsHideWhatIsBeneathThemAndNothingElse) {
  const auto sky = Picture(10, 0, 9), sea = Picture(10, 5, 9), glass = Picture(10, 0, -1);
  sw::Texture unknown(4, 10);  // drawn, never measured
  struct Case {
    std::string what;
    std::vector<sw::DrawQuad> quads;
    std::vector<bool> kept;  // which of them are drawn
    std::vector<std::pair<int, int>> clear;
  };
  std::vector<Case> cases = {
      {"a screen-wide opaque sky hides the sprite under it and the clear",
       {Quad(nullptr, 40, 40, 60, 60), Quad(sky.get(), 0, 0, W, H)},
       {false, true},
       {}},
      {"what is drawn after the sky stays",
       {Quad(sky.get(), 0, 0, W, H), Quad(glass.get(), 40, 40, 60, 60)},
       {true, true},
       {}},
      {"a sea solid only in its lower half hides only below its solid rows",
       {Quad(nullptr, 0, 0, 20, 20), Quad(nullptr, 0, 160, 20, 190), Quad(sea.get(), 0, 100, W, H)},
       {true, false, true},
       {{0, 151}}},
      {"see-through, unmeasured, faded, narrow or turned layers hide nothing",
       {Quad(nullptr, 40, 40, 60, 60), Quad(glass.get(), 0, 0, W, H), Quad(&unknown, 0, 0, W, H),
        Quad(sky.get(), 0, 0, W, H, 0.9f), Quad(sky.get(), 1, 0, W, H)},
       {true, true, true, true, true},
       {{0, H}}},
  };
  sw::DrawQuad turned = Quad(sky.get(), 0, 0, W, H);
  turned.axisAligned = false;
  cases.push_back({"a turned layer hides nothing",
                   {Quad(nullptr, 40, 40, 60, 60), turned},
                   {true, true},
                   {{0, H}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sw::DrawList list;
    list.screenWidth = W;
    list.screenHeight = H;
    list.quads = c.quads;
    sw::HideCovered(list);
    std::vector<const sw::DrawQuad*> expected;
    for (size_t i = 0; i < c.quads.size(); ++i)
      if (c.kept[i]) expected.push_back(&c.quads[i]);
    ASSERT_EQ(list.quads.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(list.quads[i].texture, expected[i]->texture) << i;
      EXPECT_EQ(list.quads[i].v[0].y, expected[i]->v[0].y) << i;
    }
    EXPECT_FALSE(list.clearAll);
    EXPECT_EQ(list.clearRows, c.clear);
  }
}

TEST(HideCovered, OnlyLayersOpaqueAllOverAreDrawnWithoutBlending) {
  const auto sky = Picture(10, 0, 9), sea = Picture(10, 5, 9);
  sw::DrawList list;
  list.screenWidth = W;
  list.screenHeight = H;
  list.quads = {Quad(sky.get(), 0, 0, W, 100), Quad(sea.get(), 0, 100, W, H),
                Quad(nullptr, 10, 10, 20, 20), Quad(nullptr, 30, 30, 40, 40, 0.5f)};
  sw::HideCovered(list);
  ASSERT_EQ(list.quads.size(), 4u);
  EXPECT_TRUE(list.quads[0].opaque);
  EXPECT_FALSE(list.quads[1].opaque) << "its top half is see-through";
  EXPECT_TRUE(list.quads[2].opaque) << "a solid colour";
  EXPECT_FALSE(list.quads[3].opaque);
  // The overdraw counted: the clear's rows between the bands and each quad's area.
  EXPECT_EQ(list.clearRows, (std::vector<std::pair<int, int>>{{99, 151}}));
  const sw::DrawStats s = sw::MeasureDrawList(list);
  EXPECT_EQ(s.quads, 4);
  EXPECT_NEAR(s.overdraw, (52.0 * W + 2.0 * W * 100 + 200) / (double(W) * H), 1e-6);
  EXPECT_NEAR(s.blendedShare, (W * 100.0 + 100) / (52.0 * W + 2.0 * W * 100 + 200), 1e-6);
}

// A picture's clear margins are not drawn, nor the sky where a button is solid for certain:
// the picture drawn is the same pixel for pixel, with fewer pixels written.
TEST(HideCovered, ClearMarginsAndWhatSolidPartsCoverAreLeftOutOfTheSamePicture) {
  // The sky: a vertical ramp, opaque, drawn twice its size. The button: 50x50, clear 8 texels round
  // it, a half-clear ring, solid inside [16, 34); drawn twice its size, as the phone's screen draws
  // buttons.
  auto sky = std::make_shared<sw::Texture>(50, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 50; ++x) sky->SetPixel(x, y, {0.2f, 0.5f + y / 400.0f, 0.9f, 1});
  sky->Apply();
  sky->opaqueFirst = 0, sky->opaqueLast = 99, sky->opaqueKnown = true;
  sky->inkX0 = sky->inkY0 = 0, sky->inkX1 = 50, sky->inkY1 = 100;
  auto button = std::make_shared<sw::Texture>(50, 50);
  for (int y = 8; y < 42; ++y)
    for (int x = 8; x < 42; ++x) {
      const bool solid = x >= 16 && x < 34 && y >= 16 && y < 34;
      button->SetPixel(x, y, solid ? sw::Color{0.9f, 0.3f, 0.1f, 1} : sw::Color{1, 1, 1, 0.5f});
    }
  button->Apply();
  button->opaqueKnown = true;
  button->inkX0 = button->inkY0 = 8, button->inkX1 = button->inkY1 = 42;
  button->solidX0 = button->solidY0 = 16, button->solidX1 = button->solidY1 = 34;

  sw::DrawList all;
  all.screenWidth = W;
  all.screenHeight = H;
  all.quads = {Quad(sky.get(), 0, 0, W, H), Quad(button.get(), 0, 40, 100, 140)};
  sw::DrawList hidden = all;
  sw::HideCovered(hidden);
  // The button cut to its ink, [8, 42) with two texels to spare: 2 px a texel on the screen.
  const sw::DrawQuad& b = hidden.quads.back();
  EXPECT_EQ(b.texture, button.get());
  EXPECT_FLOAT_EQ(b.v[0].x, 12);
  EXPECT_FLOAT_EQ(b.v[2].y, 40 + 44 * 2);
  EXPECT_FLOAT_EQ(b.v[0].u, 6 / 50.0f);
  EXPECT_GT(hidden.quads.size(), 2u) << "the sky drawn round the button's solid middle";
  const double before = sw::MeasureDrawList(all).overdraw;
  const double after = sw::MeasureDrawList(hidden).overdraw;
  // No clear (the sky covers it), the button's margins, and the sky's hole: the solid middle a
  // texel and a pixel in from each side, [35, 65) across.
  EXPECT_NEAR(before - after, (double(W) * H + 100.0 * 100 - 76.0 * 76 + 30.0 * 30) / (W * H),
              1e-6);

  std::vector<uint8_t> a, c;
  std::string error;
  ASSERT_TRUE(sw::RenderToPixels(all, &a, &error)) << error;
  ASSERT_TRUE(sw::RenderToPixels(hidden, &c, &error)) << error;
  EXPECT_TRUE(a == c) << "the same picture";

  // A picture with nothing drawn in it is not drawn at all.
  auto clear = std::make_shared<sw::Texture>(8, 8);
  clear->opaqueKnown = true;
  clear->inkX0 = clear->inkY0 = clear->inkX1 = clear->inkY1 = 0;
  sw::DrawList none;
  none.screenWidth = W;
  none.screenHeight = H;
  none.quads = {Quad(clear.get(), 10, 10, 50, 50)};
  sw::HideCovered(none);
  EXPECT_TRUE(none.quads.empty());
}

}  // namespace
