// What opaque layers hide is left out of the draw list, and only that: the sky and the sea cover
// the clear, a layer with see-through rows hides only beneath its solid ones, and nothing
// transparent, turned or narrower than the screen hides anything.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace
