// Small platform services whose edge behaviour the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/math.h"
#include "platform/builtin/render.h"
#include "platform/builtin/ui.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/scene/localization.h"
#include "platform/scene/resources.h"
#include "platform/time/random.h"
#include "platform/time/time.h"
#include "tests/harness.h"

namespace {

TEST(Random, RangesAndRepeatability) {
  sw::Random::Seed(42);
  for (int i = 0; i < 20000; ++i) {
    // Int leaves its upper bound out, while Float may return either end, hence the different
    // checks.
    int v = sw::Random::Int(2, 4);
    ASSERT_TRUE(v == 2 || v == 3) << "the upper bound is excluded";
    float f = sw::Random::Float(-1, 1);
    ASSERT_TRUE(f >= -1 && f <= 1);
  }
  EXPECT_EQ(sw::Random::Int(0, 0), 0) << "an empty range gives its start";
  // With the bounds reversed Int gives its first argument, whereas Float below still draws from
  // the span between them.
  EXPECT_EQ(sw::Random::Int(5, 3), 5);
  float hl = sw::Random::Float(3, 1);
  EXPECT_TRUE(hl >= 1 && hl <= 3) << "a range given high to low draws between the two";
  // Seeding restarts the sequence whatever was drawn before, so the first value after the same
  // seed must be exactly equal.
  sw::Random::Seed(9);
  float a = sw::Random::Value();
  sw::Random::Seed(9);
  EXPECT_EQ(a, sw::Random::Value());
}

TEST(MathHelpers, ClampTestsTheLowBoundFirstAndMoveTowardsNeverOvershoots) {
  EXPECT_EQ(sw::Clamp(-3.0f, 0.0f, -1.0f), 0.0f);  // lo > hi gives lo
  EXPECT_EQ(sw::Clamp(7.0f, 0.0f, 5.0f), 5.0f);
  // With the bounds crossed, only a value between them tells which bound is tested first.
  struct Case {
    float v, lo, hi, want;
  };
  // Take 0.5 with low 1 and high 0: testing low first gives 1, testing high first would give 0.
  // For 2 with the same bounds the low test passes it and the high one returns 0.
  for (const Case& c : {Case{-0.5f, 0, -1, 0}, Case{0.5f, 1, 0, 1}, Case{2, 1, 0, 0},
                        Case{-2, 0, -1, 0}, Case{3, 0, 5, 3}}) {
    EXPECT_EQ(sw::Clamp(c.v, c.lo, c.hi), c.want) << c.v << " in [" << c.lo << ", " << c.hi << "]";
    // The integer overload must agree. Doubling keeps the halves: -0.5 in [0, -1] becomes -1 in
    // [0, -2], still between the crossed bounds.
    EXPECT_EQ(sw::Clamp(int(c.v * 2), int(c.lo * 2), int(c.hi * 2)), int(c.want * 2)) << c.v;
  }
  sw::Vec3 p = sw::MoveTowards({0, 0, 0}, {1, 0, 0}, 0.4f);
  EXPECT_FLOAT_EQ(p.x, 0.4f);
  // Only 0.1 is left and the step is 0.4, so the target itself comes back, which is why exact
  // equality can be asked for.
  EXPECT_EQ(sw::MoveTowards({0.9f, 0, 0}, {1, 0, 0}, 0.4f), (sw::Vec3{1, 0, 0}));
  EXPECT_EQ(sw::MoveTowards(0.9f, 1.0f, 0.4f), 1.0f);
  EXPECT_EQ(-7 / 2, -3) << "integer division truncates toward zero";
}

// Stricter than ==, which takes 0.0 and -0.0 for equal; a lost sign of zero has to show here.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(sw::Vec3 a, sw::Vec3 b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Birds and clouds move along x alone, where MoveTowards skips the root; the places must be the
// ones the general formula gives, to the bit, or recorded runs would drift.
TEST(MathHelpers, MoveTowardsAlongXIsTheGeneralFormulaToTheBit) {
  // The reference the shortcut is held to. A step that covers the distance returns the target
  // itself rather than a computed sum that might miss it by a rounding, and the zero test keeps
  // the division below from a zero distance.
  auto general = [](sw::Vec3 cur, sw::Vec3 target, float maxDelta) {
    sw::Vec3 d = target - cur;
    float dist = d.Length();
    if (dist <= maxDelta || dist == 0.0f) return target;
    return cur + d * (maxDelta / dist);
  };
  struct Case {
    sw::Vec3 cur, target;
    float maxDelta;
  };
  // Each row is a place where a shortcut could part from the formula. In the third, 1e-6 is left
  // against a step of 0.0075, so the target must come back exactly; in the fourth the factor is 0
  // and the point must stay put. The last changes y as well, so it is no move along x alone.
  const Case cases[] = {
      {{-3.7f, 412.25f, 0}, {4, 412.25f, 0}, 0.0433f},  // a bird's frame
      {{4, -0.0f, 0}, {-4, 0.0f, 0}, 0.0375f},          // signed zeros in y
      {{-6.999999f, 3.1f, 0}, {-7, 3.1f, 0}, 0.0075f},  // the last step lands on the target
      {{1, 2, 3}, {1.5f, 2, 3}, 0},                     // time stands still
      {{1e-30f, 0, 0}, {3e-30f, 0, 0}, 1e-31f},         // too small to square
      {{-1e20f, 0, 0}, {1e20f, 0, 0}, 1e18f},           // too large to square
      {{0.3f, 1, 0}, {2.2f, 1.5f, 0}, 0.1f},            // a move in the plane
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SameBits(sw::MoveTowards(c.cur, c.target, c.maxDelta),
                         general(c.cur, c.target, c.maxDelta)))
        << c.cur.x << " -> " << c.target.x;
  // Every step size on a long leg, not just a few.
  for (float x = -4; x < 4; x += 0.0137f)
    for (float step : {0.0075f, 0.0433f, 0.1f})
      ASSERT_TRUE(SameBits(sw::MoveTowards({x, 7.3f, 0}, {4, 7.3f, 0}, step),
                           general({x, 7.3f, 0}, {4, 7.3f, 0}, step)))
          << x << " " << step;
}

// A parent's frame taken once carries points exactly as position() and SetPosition() do, and
// an unturned parent (which skips cos and sin) gives what the library calls would.
TEST(Transforms, AParentFrameTakenOnceGivesTheSamePlaces) {
  // `turn` is in degrees about z. `nested` puts a moved, scaled and turned grandparent above the
  // parent, so the frame has to combine two levels.
  struct Case {
    const char* what;
    sw::Vec3 at, scale;
    float turn;
    bool nested;
  };
  const Case cases[] = {
      {"at the origin", {0, 0, 0}, {1, 1, 1}, 0, false},
      {"moved", {1.25f, -7.5f, 0.5f}, {1, 1, 1}, 0, false},
      {"scaled", {0.3f, 2, 0}, {0.37f, 2.5f, 1}, 0, false},
      {"turned", {0.3f, 2, 0}, {1, 1, 1}, 33, false},
      {"turned by minus zero", {0.3f, 2, 0}, {1, 1, 1}, -0.0f, false},
      {"inside a moved, turned and scaled parent", {-2, 5, 0}, {0.5f, 0.5f, 1}, -71, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seaward::test::Fresh();
    sw::Object* parent = sw::World::Get().CreateObject("Parent");
    parent->localPosition = c.at;
    parent->localScale = c.scale;
    parent->localEuler = {parent->localEuler.x, parent->localEuler.y, c.turn};
    if (c.nested) {
      sw::Object* grand = sw::World::Get().CreateObject("Grand");
      grand->localPosition = {3, -1, 0};
      grand->localScale = {1.5f, 1.5f, 1};
      grand->localEuler = {grand->localEuler.x, grand->localEuler.y, 12};
      parent->SetParent(grand, false);
    }
    sw::Object* o = sw::World::Get().CreateObject("Cloud", parent);
    // Both x and y are nonzero so that scale and turn each affect the result.
    o->localPosition = {-3.14159f, 0.7f, -0.0f};

    // The library's own arithmetic, for the reference.
    const sw::Vec3 s = parent->lossyScale(), origin = parent->position();
    // Scale comes first, then the turn, then the parent's place. In the "scaled" row the point
    // becomes (-3.14159 × 0.37 + 0.3, 0.7 × 2.5 + 2), about (-0.862, 3.75). The order of
    // operations matters too, since the comparison is to the bit.
    const float r = parent->worldRotationZ() * sw::kDeg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    const sw::Vec3 l = o->localPosition;
    const float x = l.x * s.x, y = l.y * s.y;
    const sw::Vec3 world{origin.x + x * cs - y * sn, origin.y + x * sn + y * cs,
                         origin.z + l.z * s.z};
    EXPECT_TRUE(SameBits(o->position(), world));

    // The parent does not move between here and the last check, so one frame serves for both
    // directions.
    const sw::WorldFrame f = o->ParentFrame();
    EXPECT_TRUE(SameBits(f.ToWorld(o->localPosition), o->position()));
    const sw::Vec3 to{1.75f, -0.25f, 0};
    o->SetPosition(to);
    // SetPosition has just written the local position, so this compares the frame's inverse with
    // the one SetPosition used; the next line adds InverseTransformPoint as a third route.
    EXPECT_TRUE(SameBits(f.ToLocal(to), o->localPosition));
    EXPECT_TRUE(SameBits(o->localPosition, parent->InverseTransformPoint(to)));
  }
  // The world's own frame leaves points as they are, minus zeros included.
  const sw::Vec3 p{-0.0f, 2.5f, -1};
  // Simply adding an origin of 0.0 would turn -0.0 into 0.0, and SameBits would catch it.
  EXPECT_TRUE(SameBits(sw::WorldFrame{}.ToWorld(p), p));
  EXPECT_TRUE(SameBits(sw::WorldFrame{}.ToLocal(p), p));
}

TEST(Resources, FolderSpritesComeInNameOrderAndPixelsAreReadable) {
  seaward::test::Fresh();
  auto digits = sw::Resources::LoadAllSprites("Digits");
  // Ten digits and the "m", which sorts after them. Asserted, because the lines below index up to
  // 10.
  ASSERT_EQ(digits.size(), 11u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(digits[i]->name, std::to_string(i));
  EXPECT_EQ(digits[10]->name, "m");
  auto chars = sw::Resources::LoadAllSprites("Characters");
  ASSERT_FALSE(chars.empty());
  EXPECT_EQ(chars[0]->name, "0walter-up");
  auto tex = sw::Resources::LoadTexture("ShareImg");
  ASSERT_TRUE(tex);
  EXPECT_GT(tex->width, 0);
  EXPECT_EQ(tex->GetPixel(tex->width / 2, tex->height / 2).a, 1.0f);
  // A missing sprite comes back as null, not as a failure.
  EXPECT_EQ(sw::Resources::LoadSprite("Nope/none"), nullptr);
}

TEST(Localization, TextByKeyPerLanguageAndNoneWhenMissing) {
  // The table is static state shared by the whole test program, so it is emptied before use and
  // again at the end.
  sw::Localization::Clear();
  sw::Localization::Set("zh-CHS", "AUDIOON", "声音：开");
  sw::Localization::Set("en", "AUDIOON", "Sound: on");
  sw::Localization::SetLanguage("zh-CHS");
  EXPECT_EQ(sw::Localization::Get("AUDIOON").value_or(""), "声音：开");
  sw::Localization::SetLanguage("en");
  EXPECT_EQ(sw::Localization::Get("AUDIOON").value_or(""), "Sound: on");
  // A missing key gives no value at all, which callers can tell from an empty text.
  EXPECT_FALSE(sw::Localization::Get("NOPE").has_value());
  // AUDIOON exists in two other languages, yet nothing is returned: there is no falling back from
  // one language to another.
  sw::Localization::SetLanguage("fr");
  EXPECT_FALSE(sw::Localization::Get("AUDIOON").has_value());
  sw::Localization::Clear();
}

// A label's shadow: copies of its glyphs painted beneath them, at the offset (and around it with
// a spread), in the shadow colour; the label with its shadow is one quad, which fades with the
// label and its group.
TEST(TextShadow, TheShadowIsPaintedUnderTheLettersAndFadesWithTheLabel) {
  struct Case {
    const char* what;
    float shadowAlpha, spread, labelAlpha, groupAlpha;
  };
  const Case cases[] = {
      {"transparent shadow: the letters alone", 0, 3, 1, 1},
      {"no spread: one copy at the offset", 0.5f, 0, 1, 1},
      {"spread: the offset and eight around it", 0.25f, 3, 1, 1},
      {"a fading label fades its shadow", 0.5f, 0, 0.5f, 1},
      {"a group's alpha fades both", 0.5f, 3, 1, 0.4f},
  };
  struct Painted {
    float x0, y0, x1, y1;  // where the picture's ink lies on the screen
    int shadowPixels = 0;  // pixels of the shadow's colour, none of the letters' over them
  };
  auto paint = [](const Case& c) {
    seaward::test::Fresh();
    sw::Screen::Set(1080, 1920);
    sw::Object* root = sw::World::Get().CreateObject("Canvas");
    root->AddComponent<sw::Canvas>()->referenceHeight = 960;  // 2 pixels a canvas unit
    root->AddComponent<sw::CanvasGroup>()->alpha = c.groupAlpha;
    sw::Object* o = sw::World::Get().CreateObject("Label", root);
    auto* rt = o->AddComponent<sw::RectTransform>();
    rt->sizeDelta = {300, 80};
    auto* t = o->AddComponent<sw::Text>();
    t->text = "0/16";
    t->fontSize = 40;
    t->color = {1, 1, 1, c.labelAlpha};
    t->shadowColor = {0.1f, 0.2f, 0.3f, c.shadowAlpha};
    t->shadowOffset = {2, -4};
    t->shadowSpread = c.spread;
    sw::DrawList list;
    sw::BuildDrawList(list);
    EXPECT_EQ(list.quads.size(), 1u) << "one quad for the label and its shadow";
    Painted p{1e9f, 1e9f, -1e9f, -1e9f};
    if (list.quads.empty() || !list.quads[0].texture) return p;
    const sw::DrawQuad& q = list.quads[0];
    EXPECT_FLOAT_EQ(q.color.a, c.labelAlpha * c.groupAlpha);
    EXPECT_EQ(q.color.r, 1);
    const sw::Texture& pic = *q.texture;
    EXPECT_FLOAT_EQ(q.v[2].x - q.v[0].x, float(pic.width)) << "drawn one to one";
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) {
        const sw::Color px = pic.GetPixel(x, y);
        if (px.a < 0.2f) continue;
        p.x0 = std::min(p.x0, q.v[0].x + x), p.x1 = std::max(p.x1, q.v[0].x + x + 1);
        p.y0 = std::min(p.y0, q.v[0].y + y), p.y1 = std::max(p.y1, q.v[0].y + y + 1);
        if (std::fabs(px.r - 0.1f) < 0.02f && std::fabs(px.b - 0.3f) < 0.02f) ++p.shadowPixels;
      }
    return p;
  };
  const Painted letters = paint(cases[0]);
  EXPECT_EQ(letters.shadowPixels, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Painted p = paint(c);
    if (c.shadowAlpha == 0) continue;
    EXPECT_GT(p.shadowPixels, 20) << "the shadow shows beside the letters";
    // Canvas units to screen pixels: x2, y down (the offset is 4 right, 8 down). The ink reaches
    // as far as the letters or their farthest copy.
    const float r = c.spread * 2;
    EXPECT_NEAR(p.x0, std::min(letters.x0, letters.x0 + 4 - r), 1.5f);
    EXPECT_NEAR(p.x1, letters.x1 + 4 + r, 1.5f);
    EXPECT_NEAR(p.y0, std::min(letters.y0, letters.y0 + 8 - r), 1.5f);
    EXPECT_NEAR(p.y1, letters.y1 + 8 + r, 1.5f);
  }
}

// A window that pops in by scale carries what is inside it: a child's offset, a child stretched
// over it and a label's letters all shrink with it, about the window's own centre.
TEST(UiScale, AScaledWindowScalesWhatIsInsideIt) {
  auto extentOf = [](const sw::DrawList& list, size_t from) {
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (size_t i = from; i < list.quads.size(); ++i)
      for (const auto& v : list.quads[i].v) {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
      }
    return sw::Rect{x0, y0, x1 - x0, y1 - y0};
  };
  sw::Rect letters[2];
  for (int k = 0; k < 2; ++k) {
    const float scale = k == 0 ? 1.0f : 0.5f;
    SCOPED_TRACE(scale);
    seaward::test::Fresh();
    sw::Screen::Set(1080, 1920);
    sw::Object* root = sw::World::Get().CreateObject("Canvas");
    root->AddComponent<sw::Canvas>()->referenceHeight = 960;
    sw::Object* window = sw::World::Get().CreateObject("Window", root);
    auto* w = window->AddComponent<sw::RectTransform>();
    w->sizeDelta = {400, 300};
    w->anchoredPosition = {20, 10};
    window->localScale = {scale, scale, 1};
    sw::Object* button = sw::World::Get().CreateObject("Button", window);
    auto* b = button->AddComponent<sw::RectTransform>();
    b->anchoredPosition = {100, 50};
    b->sizeDelta = {80, 40};
    sw::Object* backdrop = sw::World::Get().CreateObject("Backdrop", window);
    auto* d = backdrop->AddComponent<sw::RectTransform>();
    d->anchorMin = {0, 0};
    d->anchorMax = {1, 1};
    d->sizeDelta = {0, 0};
    sw::Object* label = sw::World::Get().CreateObject("Label", window);
    label->AddComponent<sw::RectTransform>()->sizeDelta = {300, 80};
    label->AddComponent<sw::Text>()->text = "PAUSED";
    label->GetComponent<sw::Text>()->fontSize = 40;

    const sw::Rect wr = w->CanvasRect();
    const sw::Rect br = b->CanvasRect();
    const sw::Rect dr = d->CanvasRect();
    const float cx = wr.x + wr.w / 2, cy = wr.y + wr.h / 2;
    EXPECT_FLOAT_EQ(wr.w, 400 * scale);
    EXPECT_FLOAT_EQ(br.x + br.w / 2 - cx, 100 * scale) << "the offset shrinks with the window";
    EXPECT_FLOAT_EQ(br.y + br.h / 2 - cy, 50 * scale);
    EXPECT_FLOAT_EQ(br.w, 80 * scale);
    EXPECT_FLOAT_EQ(dr.w, wr.w) << "a stretched child covers the window, once scaled";
    EXPECT_FLOAT_EQ(dr.h, wr.h);
    EXPECT_FLOAT_EQ(dr.x, wr.x);

    sw::DrawList list;
    sw::BuildDrawList(list);
    ASSERT_GE(list.quads.size(), 1u);
    letters[k] = extentOf(list, 0);
  }
  // The label's picture has a clear pixel round its letters at any scale.
  EXPECT_NEAR(letters[1].w, letters[0].w * 0.5f, 2.0f) << "the letters shrink with the window";
  EXPECT_NEAR(letters[1].h, letters[0].h * 0.5f, 2.0f);
}

}  // namespace
