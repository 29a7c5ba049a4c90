#include "platform/backends/sdl_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/backends/sdl_window.h"
#include "platform/device/text_entry.h"
#include "platform/render/texture.h"

namespace sw {
namespace {

DrawQuad Box(float x, float y, float w, float h, Color c, const Texture* tex = nullptr) {
  DrawQuad q;
  q.texture = tex;
  q.color = c;
  q.v[0] = {x, y, 0, 0};
  q.v[1] = {x + w, y, 1, 0};
  q.v[2] = {x + w, y + h, 1, 1};
  q.v[3] = {x, y + h, 0, 1};
  return q;
}

DrawQuad Turned(float cx, float cy, float half, float degrees, Color c) {
  DrawQuad q;
  q.color = c;
  q.axisAligned = false;
  const float a = degrees * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
  const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  for (int i = 0; i < 4; ++i) {
    float x = corners[i][0], y = corners[i][1];
    q.v[i] = {cx + x * ca - y * sa, cy + x * sa + y * ca, i == 1 || i == 2 ? 1.0f : 0.0f,
              i >= 2 ? 1.0f : 0.0f};
  }
  return q;
}

struct Rgba {
  int r, g, b, a;
};

Rgba At(const Texture& t, int x, int y) {
  const uint8_t* p = &t.rgba[(static_cast<size_t>(y) * t.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

#define EXPECT_RGB_NEAR(actual, R, G, B, tol) \
  do {                                        \
    Rgba px_ = (actual);                      \
    EXPECT_NEAR(px_.r, R, tol) << #actual;    \
    EXPECT_NEAR(px_.g, G, tol) << #actual;    \
    EXPECT_NEAR(px_.b, B, tol) << #actual;    \
  } while (0)

constexpr Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1}, kGreen{0, 1, 0, 1};

// R G
// B W
std::shared_ptr<Texture> Checker() {
  auto t = std::make_shared<Texture>(2, 2);
  t->SetPixel(0, 0, kRed);
  t->SetPixel(1, 0, kGreen);
  t->SetPixel(0, 1, kBlue);
  t->SetPixel(1, 1, kWhite);
  t->Apply();
  return t;
}

std::shared_ptr<Texture> RenderAndDecode(const DrawList& list, const std::string& name) {
  const std::string path = ::testing::TempDir() + name;
  std::string error;
  EXPECT_TRUE(RenderToPng(list, path, &error)) << error;
  auto pic = LoadImageFile(path, &error);
  EXPECT_TRUE(pic) << error;
  std::remove(path.c_str());
  return pic;
}

TEST(SdlRender, PngShowsSolidTexturedBlendedAndRotatedQuads) {
  auto checker = Checker();
  DrawList list;
  list.screenWidth = 96;
  list.screenHeight = 96;
  list.clear = Color{0, 0, 0.5f, 1};
  list.quads.push_back(Box(4, 4, 20, 20, kRed));                    // solid
  list.quads.push_back(Box(40, 4, 16, 16, kWhite, checker.get()));  // textured, fast path
  list.quads.push_back(Box(4, 40, 20, 20, kRed));                   // under ...
  list.quads.push_back(Box(14, 40, 20, 20, Color{1, 1, 1, 0.5f}));  // ... half-transparent white
  list.quads.push_back(Turned(72, 72, 10, 45, kGreen));             // a diamond
  list.quads.push_back(Box(70, 4, 16, 16, Color{1, 0, 0, 1}, checker.get()));  // tinted red
  list.quads.push_back(Box(500, 500, 10, 10, kWhite));                         // off screen
  list.quads.push_back(Box(90, 40, 40, 10, kRed));  // hangs over the edge

  auto pic = RenderAndDecode(list, "render.png");
  ASSERT_TRUE(pic);
  ASSERT_EQ(pic->width, 96);
  ASSERT_EQ(pic->height, 96);

  EXPECT_RGB_NEAR(At(*pic, 14, 14), 255, 0, 0, 2);  // inside the red quad
  EXPECT_RGB_NEAR(At(*pic, 30, 14), 0, 0, 128, 2);  // nothing there: clear colour
  EXPECT_RGB_NEAR(At(*pic, 2, 2), 0, 0, 128, 2);
  EXPECT_EQ(At(*pic, 30, 14).a, 255);

  // Each texel covers an 8x8 block; sample well inside each.
  EXPECT_RGB_NEAR(At(*pic, 42, 6), 255, 0, 0, 40);
  EXPECT_RGB_NEAR(At(*pic, 53, 6), 0, 255, 0, 40);
  EXPECT_RGB_NEAR(At(*pic, 42, 17), 0, 0, 255, 40);
  EXPECT_RGB_NEAR(At(*pic, 53, 17), 255, 255, 255, 40);

  // Half white over red, half white over the clear colour, and untouched red.
  EXPECT_RGB_NEAR(At(*pic, 20, 50), 255, 128, 128, 6);
  EXPECT_RGB_NEAR(At(*pic, 30, 50), 128, 128, 192, 6);
  EXPECT_RGB_NEAR(At(*pic, 8, 50), 255, 0, 0, 2);

  // The diamond covers its centre and the points along its axes but not its bounding corners.
  EXPECT_RGB_NEAR(At(*pic, 72, 72), 0, 255, 0, 2);
  EXPECT_RGB_NEAR(At(*pic, 72, 60), 0, 255, 0, 2);
  EXPECT_RGB_NEAR(At(*pic, 60, 72), 0, 255, 0, 2);
  EXPECT_RGB_NEAR(At(*pic, 63, 63), 0, 0, 128, 2);
  EXPECT_RGB_NEAR(At(*pic, 81, 81), 0, 0, 128, 2);

  // Tinting multiplies: green and blue texels go black under red, red and white stay red.
  EXPECT_RGB_NEAR(At(*pic, 72, 6), 255, 0, 0, 40);
  EXPECT_RGB_NEAR(At(*pic, 83, 6), 0, 0, 0, 40);
  EXPECT_RGB_NEAR(At(*pic, 72, 17), 0, 0, 0, 40);
  EXPECT_RGB_NEAR(At(*pic, 83, 17), 255, 0, 0, 40);

  EXPECT_RGB_NEAR(At(*pic, 94, 44), 255, 0, 0, 2);  // the visible part of the overhang
}

TEST(SdlRender, MirroredAndSubTextureUvPickTheRightTexels) {
  auto checker = Checker();
  DrawList list;
  list.screenWidth = 64;
  list.screenHeight = 32;
  DrawQuad mirrored = Box(0, 0, 16, 16, kWhite, checker.get());
  for (auto& v : mirrored.v) v.u = 1 - v.u;
  list.quads.push_back(mirrored);
  DrawQuad blueOnly = Box(32, 0, 16, 16, kWhite, checker.get());  // the bottom-left texel
  blueOnly.v[0].u = blueOnly.v[3].u = 0;
  blueOnly.v[1].u = blueOnly.v[2].u = 0.5f;
  blueOnly.v[0].v = blueOnly.v[1].v = 0.5f;
  blueOnly.v[2].v = blueOnly.v[3].v = 1;
  list.quads.push_back(blueOnly);
  auto pic = RenderAndDecode(list, "mirror.png");
  ASSERT_TRUE(pic);
  EXPECT_RGB_NEAR(At(*pic, 2, 2), 0, 255, 0, 40);
  EXPECT_RGB_NEAR(At(*pic, 13, 2), 255, 0, 0, 40);
  EXPECT_RGB_NEAR(At(*pic, 13, 13), 0, 0, 255, 40);
  for (auto [x, y] : {std::pair{33, 1}, {46, 1}, {40, 8}, {46, 14}}) {
    EXPECT_RGB_NEAR(At(*pic, x, y), 0, 0, 255, 2);
  }
}

// Draws with a software renderer the test owns, to see the bars and the texture cache.
class SoftwareTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 100, 80, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_TRUE(surface_) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_TRUE(renderer_) << SDL_GetError();
    drawer_ = std::make_unique<SdlRenderer>(renderer_);
  }
  void TearDown() override {
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  Texture Read() {
    Texture t(100, 80);
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, t.rgba.data(), 400),
              0);
    return t;
  }
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderer> drawer_;
};

TEST_F(SoftwareTarget, ViewportScalesThePictureAndKeepsTheBarsBlack) {
  DrawList list;
  list.screenWidth = 90;
  list.screenHeight = 160;
  list.clear = kBlue;
  list.quads.push_back(Box(0, 0, 45, 160, kRed));      // the left half of the picture
  list.quads.push_back(Box(80, 60, 200, 20, kWhite));  // spills past the right edge
  const SDL_Rect vp{30, 0, 45, 80};                    // half scale, bars either side
  drawer_->Draw(list, vp);
  Texture px = Read();
  EXPECT_RGB_NEAR(At(px, 10, 40), 0, 0, 0, 0);        // left bar
  EXPECT_RGB_NEAR(At(px, 35, 40), 255, 0, 0, 0);      // left half of the picture
  EXPECT_RGB_NEAR(At(px, 60, 10), 0, 0, 255, 0);      // right half: clear colour
  EXPECT_RGB_NEAR(At(px, 73, 35), 255, 255, 255, 0);  // the spilling quad, scaled to y 30..40
  EXPECT_RGB_NEAR(At(px, 73, 45), 0, 0, 255, 0);
  EXPECT_RGB_NEAR(At(px, 90, 35), 0, 0, 0, 0);  // ...clipped at the bar
  EXPECT_RGB_NEAR(At(px, 29, 40), 0, 0, 0, 0);
  EXPECT_RGB_NEAR(At(px, 30, 40), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(px, 51, 40), 255, 0, 0, 0);
  EXPECT_RGB_NEAR(At(px, 53, 40), 0, 0, 255, 0);
}

TEST_F(SoftwareTarget, ChangedPixelsAreUploadedAgainAndUnusedTexturesEvicted) {
  auto tex = std::make_shared<Texture>(1, 1);
  tex->SetPixel(0, 0, kRed);
  tex->Apply();
  DrawList list;
  list.screenWidth = 100;
  list.screenHeight = 80;
  list.quads.push_back(Box(0, 0, 100, 80, kWhite, tex.get()));
  drawer_->Draw(list, SDL_Rect{0, 0, 100, 80});
  EXPECT_RGB_NEAR(At(Read(), 50, 40), 255, 0, 0, 0);
  EXPECT_EQ(drawer_->CachedTextureCount(), 1u);

  tex->SetPixel(0, 0, kGreen);
  tex->Apply();
  drawer_->Draw(list, SDL_Rect{0, 0, 100, 80});
  EXPECT_RGB_NEAR(At(Read(), 50, 40), 0, 255, 0, 0);

  // A resized texture (the font atlas grows) is recreated at its new size.
  *tex = [&] {
    Texture bigger(2, 1);
    bigger.id = tex->id;
    bigger.version = tex->version + 1;
    bigger.SetPixel(0, 0, kBlue);
    bigger.SetPixel(1, 0, kBlue);
    return bigger;
  }();
  drawer_->Draw(list, SDL_Rect{0, 0, 100, 80});
  EXPECT_RGB_NEAR(At(Read(), 50, 40), 0, 0, 255, 0);
  EXPECT_EQ(drawer_->CachedTextureCount(), 1u);

  list.Clear();
  for (uint64_t i = 0; i < SdlRenderer::kEvictAfterFrames; ++i) {
    drawer_->Draw(list, SDL_Rect{0, 0, 100, 80});
  }
  EXPECT_EQ(drawer_->CachedTextureCount(), 1u);  // not yet
  drawer_->Draw(list, SDL_Rect{0, 0, 100, 80});
  EXPECT_EQ(drawer_->CachedTextureCount(), 0u);
}

TEST(SdlRender, FitViewportLetterboxes) {
  struct Case {
    int w, h, aw, ah;
    SDL_Rect want;
  };
  const Case cases[] = {
      {405, 720, 9, 16, {0, 0, 405, 720}},     // exactly 9:16
      {810, 1440, 9, 16, {0, 0, 810, 1440}},   // high-DPI double
      {1280, 720, 9, 16, {437, 0, 405, 720}},  // landscape: bars left and right
      {405, 1000, 9, 16, {0, 140, 405, 720}},  // tall phone: bars above and below
      {1001, 999, 9, 16, {219, 0, 562, 999}},  // odd sizes round to the nearest pixel
      {3, 1, 9, 16, {1, 0, 1, 1}},             // tiny windows still get a pixel
      {0, 720, 9, 16, {0, 0, 0, 0}},
      {640, 480, 0, 16, {0, 0, 640, 480}},
  };
  for (const Case& c : cases) {
    SDL_Rect r = FitViewport(c.w, c.h, c.aw, c.ah);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
    if (c.w <= 0 || c.h <= 0) continue;
    // Always inside the window and centred within a pixel.
    EXPECT_LE(r.x + r.w, std::max(c.w, 0));
    EXPECT_LE(r.y + r.h, std::max(c.h, 0));
    EXPECT_LE(std::abs((c.w - r.x - r.w) - r.x), 1);
    EXPECT_LE(std::abs((c.h - r.y - r.h) - r.y), 1);
  }
}

// The window's picture: 9:16 with bars beside it in a wider window, the whole window up to 9:21,
// and 9:21 with bars above and below in a taller one.
TEST(SdlWindowPicture, FillsTallWindowsUpTo9By21) {
  struct Case {
    int w, h;
    SDL_Rect want;
  };
  const Case cases[] = {
      {405, 720, {0, 0, 405, 720}},      // exactly 9:16, as before
      {1280, 720, {437, 0, 405, 720}},   // wider: bars left and right, as before
      {720, 720, {157, 0, 405, 720}},    // square
      {390, 844, {0, 0, 390, 844}},      // a 9:19.5 phone: all of it
      {1080, 2400, {0, 0, 1080, 2400}},  // 9:20
      {360, 840, {0, 0, 360, 840}},      // exactly 9:21
      {405, 1000, {0, 27, 405, 945}},    // taller still: bars above and below
      {1081, 1920, {0, 0, 1080, 1920}},  // a pixel too wide: bars (here none to see)
      {1079, 1920, {0, 0, 1079, 1920}},  // a pixel too narrow: all of it
      {0, 720, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const SDL_Rect r = PictureViewport(c.w, c.h);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(SdlRender, RenderToPngReportsFailures) {
  DrawList empty;
  std::string error;
  EXPECT_FALSE(RenderToPng(empty, ::testing::TempDir() + "empty.png", &error));
  EXPECT_FALSE(error.empty());
  DrawList list;
  list.screenWidth = list.screenHeight = 4;
  error.clear();
  EXPECT_FALSE(RenderToPng(list, "/nonexistent-dir/shot.png", &error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos) << error;
}

TEST(SdlWindowInput, PointsMapIntoThePictureWithYUp) {
  struct Case {
    const char* what;
    float x, y;          // window coordinates
    int ww, wh, ow, oh;  // window size and renderer output size
    Vec2 want;
  };
  const Case cases[] = {
      {"top-left", 0, 0, 405, 720, 405, 720, {0, 720}},
      {"bottom-right", 405, 720, 405, 720, 405, 720, {405, 0}},
      {"high-DPI doubles", 100, 200, 405, 720, 810, 1440, {200, 1040}},
      {"landscape bars", 640, 360, 1280, 720, 1280, 720, {203, 360}},
      {"left bar is left of the picture", 100, 360, 1280, 720, 1280, 720, {-337, 360}},
      {"tall phone: the whole window", 0, 140, 390, 844, 390, 844, {0, 704}},
      {"taller than 9:21: bars above and below", 0, 140, 405, 1000, 405, 1000, {0, 832}},
  };
  for (const Case& c : cases) {
    Vec2 r = WindowToRenderer(c.x, c.y, c.ww, c.wh, c.ow, c.oh);
    Vec2 p = RendererToPicture(r.x, r.y, PictureViewport(c.ow, c.oh));
    EXPECT_NEAR(p.x, c.want.x, 0.01f) << c.what;
    EXPECT_NEAR(p.y, c.want.y, 0.01f) << c.what;
  }
}

TEST(SdlWindowInput, OnlyTheGameKeysHaveNames) {
  const std::pair<SDL_Keycode, const char*> cases[] = {
      {SDLK_SPACE, "Space"}, {SDLK_RETURN, "Return"}, {SDLK_UP, "Up"},         {SDLK_DOWN, "Down"},
      {SDLK_LEFT, "Left"},   {SDLK_RIGHT, "Right"},   {SDLK_ESCAPE, "Escape"}, {SDLK_p, "P"},
      {SDLK_TAB, "Tab"},     {SDLK_LSHIFT, "Shift"},  {SDLK_RSHIFT, "Shift"},
  };
  for (auto [key, name] : cases) {
    ASSERT_NE(GameKeyName(key), nullptr) << name;
    EXPECT_STREQ(GameKeyName(key), name);
  }
  for (SDL_Keycode other : {SDLK_a, SDLK_q, SDLK_F1, SDLK_LCTRL}) {
    EXPECT_EQ(GameKeyName(other), nullptr) << other;
  }
}

// A real window on SDL's dummy video driver, fed with synthetic events.
class DummyWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    window_ = SdlWindow::Open("Seaward test", 405, 720, &report_);
    if (!window_) GTEST_SKIP() << "no dummy video: " << report_;
    InputFrame drain;
    window_->PollInput(drain);
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    e.button.windowID = SDL_GetWindowID(window_->window());
    Push(e);
  }
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
  }
  void Key(Uint32 type, SDL_Keycode key, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    Push(e);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window_->window());
    Push(e);
  }
  InputFrame Poll() {
    InputFrame f;
    window_->PollInput(f);
    return f;
  }
  std::string report_;
  std::unique_ptr<SdlWindow> window_;
};

TEST_F(DummyWindow, OpensWithAPictureAndPresents) {
  EXPECT_NE(window_->renderer(), nullptr);
  EXPECT_EQ(window_->PictureWidth(), 405);
  EXPECT_EQ(window_->PictureHeight(), 720);
  DrawList list;
  list.screenWidth = window_->PictureWidth();
  list.screenHeight = window_->PictureHeight();
  list.quads.push_back(Box(10, 10, 50, 50, kRed));
  window_->Present(list);
  // The dummy driver has no GPU: the fallback must have been reported.
  SDL_RendererInfo info{};
  ASSERT_EQ(SDL_GetRendererInfo(window_->renderer(), &info), 0);
  if (info.flags & SDL_RENDERER_SOFTWARE) {
    EXPECT_NE(report_.find("software"), std::string::npos) << report_;
  }
}

// Resized taller the window is all picture up to 9:21; a picture of another shape than the
// window's (a replay recorded on a phone) is shown whole in its own shape, bars beside it.
TEST_F(DummyWindow, TallerWindowsAreAllPictureAndOtherShapesKeepTheirs) {
  const struct {
    int w, h, pictureW, pictureH;
  } sizes[] = {{390, 844, 390, 844}, {405, 1000, 405, 945}, {1280, 720, 405, 720}};
  for (const auto& s : sizes) {
    SDL_SetWindowSize(window_->window(), s.w, s.h);
    Poll();
    EXPECT_EQ(window_->PictureWidth(), s.pictureW) << s.w << "x" << s.h;
    EXPECT_EQ(window_->PictureHeight(), s.pictureH) << s.w << "x" << s.h;
  }
  SDL_SetWindowSize(window_->window(), 405, 720);
  Poll();
  DrawList phone;
  phone.screenWidth = 390;
  phone.screenHeight = 844;
  phone.clear = kRed;
  window_->Present(phone);
  // 390x844 in 720 rows is 333 columns wide: bars of 36 either side.
  std::vector<uint8_t> row(405 * 4);
  const SDL_Rect line{0, 360, 405, 1};
  ASSERT_EQ(
      SDL_RenderReadPixels(window_->renderer(), &line, SDL_PIXELFORMAT_RGBA32, row.data(), 405 * 4),
      0)
      << SDL_GetError();
  for (int x : {0, 34, 371, 404}) EXPECT_EQ(row[x * 4], 0) << "bar at " << x;
  for (int x : {38, 202, 368}) EXPECT_EQ(row[x * 4], 255) << "picture at " << x;
}

TEST_F(DummyWindow, MouseIsThePrimaryPointerAndTouchMouseIsIgnored) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 200);
  InputFrame f = Poll();
  EXPECT_TRUE(f.pointerPressed);
  EXPECT_FALSE(f.pointerReleased);
  EXPECT_TRUE(f.pointerHeld);
  EXPECT_NEAR(f.pointerPos.x, 100.5f, 0.01f);
  EXPECT_NEAR(f.pointerPos.y, 720 - 200.5f, 0.01f);

  f = Poll();  // nothing new: still held, no transitions
  EXPECT_FALSE(f.pointerPressed);
  EXPECT_TRUE(f.pointerHeld);

  Mouse(SDL_MOUSEBUTTONUP, 300, 10);
  f = Poll();
  EXPECT_TRUE(f.pointerReleased);
  EXPECT_FALSE(f.pointerHeld);
  EXPECT_NEAR(f.pointerPos.x, 300.5f, 0.01f);

  // A tap and its release inside one frame are both seen.
  Mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
  Mouse(SDL_MOUSEBUTTONUP, 5, 5);
  f = Poll();
  EXPECT_TRUE(f.pointerPressed);
  EXPECT_TRUE(f.pointerReleased);
  EXPECT_FALSE(f.pointerHeld);

  Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID);
  f = Poll();
  EXPECT_FALSE(f.pointerPressed);
  EXPECT_FALSE(f.pointerHeld);
}

TEST_F(DummyWindow, FirstFingerIsThePrimaryPointer) {
  Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f);
  Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f);  // a second finger is ignored
  InputFrame f = Poll();
  EXPECT_TRUE(f.pointerPressed);
  EXPECT_TRUE(f.pointerHeld);
  EXPECT_NEAR(f.pointerPos.x, 101.25f, 0.01f);
  EXPECT_NEAR(f.pointerPos.y, 180, 0.01f);

  Finger(SDL_FINGERUP, 8, 0.9f, 0.1f);
  f = Poll();
  EXPECT_FALSE(f.pointerReleased);
  EXPECT_TRUE(f.pointerHeld);

  Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  f = Poll();
  EXPECT_TRUE(f.pointerReleased);
  EXPECT_FALSE(f.pointerHeld);
  EXPECT_NEAR(f.pointerPos.x, 202.5f, 0.01f);
  EXPECT_NEAR(f.pointerPos.y, 360, 0.01f);
}

TEST_F(DummyWindow, KeysFocusAndQuit) {
  Key(SDL_KEYDOWN, SDLK_SPACE);
  Key(SDL_KEYDOWN, SDLK_SPACE, 1);  // auto-repeat
  Key(SDL_KEYDOWN, SDLK_a);
  Key(SDL_KEYUP, SDLK_SPACE);
  Key(SDL_KEYUP, SDLK_p);
  InputFrame f = Poll();
  ASSERT_EQ(f.keys.size(), 3u);
  EXPECT_EQ(f.keys[0].name, "Space");
  EXPECT_TRUE(f.keys[0].down);
  EXPECT_EQ(f.keys[1].name, "Space");
  EXPECT_FALSE(f.keys[1].down);
  EXPECT_EQ(f.keys[2].name, "P");
  EXPECT_FALSE(f.focusLost);

  // Losing focus while holding lets go, so the character does not stay crouched.
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  Poll();
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  f = Poll();
  EXPECT_TRUE(f.focusLost);
  EXPECT_TRUE(f.pointerReleased);
  EXPECT_FALSE(f.pointerHeld);
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(Poll().focusLost);

  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  InputFrame last;
  EXPECT_FALSE(window_->PollInput(last));
  EXPECT_TRUE(last.quitRequested);
}

// While a name is typed the keys that type are the name's: Space does not reach the game (where it
// would press a button), Backspace takes back a whole character, the text stops at its limit;
// Return and Escape still answer the panel. Stopped, the keys are the game's again.
TEST_F(DummyWindow, TypingGoesToTheTextEntryAndNotToTheGame) {
  auto typed = [&](const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    e.text.windowID = SDL_GetWindowID(window_->window());
    Push(e);
  };
  TextEntry::Start("Diver", 9, {});
  Key(SDL_KEYDOWN, SDLK_SPACE);
  typed(" ");
  Key(SDL_KEYUP, SDLK_SPACE);
  typed("Zoë");
  Key(SDL_KEYDOWN, SDLK_BACKSPACE);
  Key(SDL_KEYDOWN, SDLK_BACKSPACE, 1);  // held: it repeats
  typed("éé!");
  Key(SDL_KEYDOWN, SDLK_RETURN);
  InputFrame f = Poll();
  EXPECT_EQ(TextEntry::Text(), "Diver Zéé") << "nine characters at most, none cut in two";
  ASSERT_EQ(f.keys.size(), 1u);
  EXPECT_EQ(f.keys[0].name, "Return");

  TextEntry::Stop();
  Key(SDL_KEYDOWN, SDLK_SPACE);
  typed(" ");
  f = Poll();
  EXPECT_EQ(TextEntry::Text(), "Diver Zéé");
  ASSERT_EQ(f.keys.size(), 1u);
  EXPECT_EQ(f.keys[0].name, "Space");
}

}  // namespace
}  // namespace sw

namespace sw {
namespace {

// The desktop's choice of renderer from what the machine offers.
TEST(SdlWindowRenderer, TheGraphicsProcessorIsUsedOnlyWhereThereIsOne) {
  struct Case {
    const char* name;
    GpuFacts facts;
    bool real;
  };
  const Case cases[] = {
      {"a display and a graphics device", {"", true, false, true}, true},
      {"no graphics device (a virtual display on a server)", {"", true, false, false}, false},
      {"Mesa told to rasterise on the processor", {"", true, true, true}, false},
      {"a video driver without a display", {"", false, false, true}, false},
      {"asked for software", {"software", true, false, true}, false},
      {"asked for the accelerated renderer anyway", {"accelerated", false, true, false}, true},
  };
  for (const Case& c : cases) {
    const GpuVerdict v = JudgeGpu(c.facts);
    EXPECT_EQ(v.real, c.real) << c.name;
    EXPECT_EQ(v.why.empty(), c.real) << c.name << ": a software choice says why";
  }
  EXPECT_TRUE(IsSoftwareRasterizer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(IsSoftwareRasterizer("softpipe"));
  EXPECT_FALSE(IsSoftwareRasterizer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
  EXPECT_FALSE(IsSoftwareRasterizer("NVIDIA GeForce GTX 1060/PCIe/SSE2"));
}

// A picture with what the game draws: a clear colour, a smooth texture stretched over most of
// it, translucent quads over each other and a turned one.
DrawList Picture(const Texture* smooth) {
  DrawList list;
  list.screenWidth = 90;
  list.screenHeight = 160;
  list.clear = {0.45f, 0.75f, 0.95f, 1};
  list.quads.push_back(Box(5, 10, 80, 120, kWhite, smooth));
  list.quads.push_back(Box(20, 30, 40, 40, {1, 0, 0, 0.5f}));
  list.quads.push_back(Box(35, 45, 40, 40, {0, 0, 1, 0.6f}));
  list.quads.push_back(Turned(45, 120, 15, 30, kGreen));
  return list;
}

// The accelerated renderer, where there is one (under Xvfb, Mesa's OpenGL on the processor: the
// same code path a graphics card takes), draws the picture the software renderer draws, up to
// the rounding of edges and blends. Needs a display: ctest runs it under xvfb-run.
TEST(SdlRender, AcceleratedPictureMatchesTheSoftwareOne) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (xvfb-run gives one)";
  if (SDL_VideoInit("x11") != 0) GTEST_SKIP() << "no X11 video: " << SDL_GetError();
  SDL_Window* window =
      SDL_CreateWindow("accelerated", 0, 0, 90, 160, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  SDL_Renderer* gl =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
             : nullptr;
  if (!gl) {
    if (window) SDL_DestroyWindow(window);
    SDL_VideoQuit();
    GTEST_SKIP() << "no accelerated renderer: " << SDL_GetError();
  }
  auto smooth = std::make_shared<Texture>(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) smooth->SetPixel(x, y, {x / 31.0f, y / 31.0f, 0.5f, 1});
  smooth->Apply();
  const DrawList list = Picture(smooth.get());
  const SDL_Rect all{0, 0, 90, 160};

  Texture accelerated(90, 160);
  {
    SDL_Texture* target =
        SDL_CreateTexture(gl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 90, 160);
    ASSERT_TRUE(target) << SDL_GetError();
    ASSERT_EQ(SDL_SetRenderTarget(gl, target), 0) << SDL_GetError();
    SdlRenderer drawer(gl);
    drawer.Draw(list, all);
    ASSERT_EQ(
        SDL_RenderReadPixels(gl, nullptr, SDL_PIXELFORMAT_RGBA32, accelerated.rgba.data(), 90 * 4),
        0)
        << SDL_GetError();
    SDL_SetRenderTarget(gl, nullptr);
    SDL_DestroyTexture(target);
  }
  SDL_DestroyRenderer(gl);
  SDL_DestroyWindow(window);
  SDL_VideoQuit();

  Texture software(90, 160);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 90, 160, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(surface);
  SDL_Renderer* sw = SDL_CreateSoftwareRenderer(surface);
  ASSERT_TRUE(sw);
  {
    SdlRenderer drawer(sw);
    drawer.Draw(list, all);
    ASSERT_EQ(
        SDL_RenderReadPixels(sw, nullptr, SDL_PIXELFORMAT_RGBA32, software.rgba.data(), 90 * 4), 0);
  }
  SDL_DestroyRenderer(sw);
  SDL_FreeSurface(surface);

  // Nearly every pixel within a few steps; the few that are not lie on edges.
  size_t off = 0;
  double total = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 90; ++x) {
      const Rgba a = At(accelerated, x, y), b = At(software, x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      total += d;
      off += d > 12;
    }
  const size_t pixels = 90 * 160;
  EXPECT_LT(total / pixels, 2.0) << "mean difference per pixel";
  EXPECT_LT(off, pixels / 50) << "pixels more than 12 steps apart";
  EXPECT_RGB_NEAR(At(accelerated, 2, 2), 115, 191, 242, 2);  // the clear colour in a corner
}

}  // namespace
}  // namespace sw
