// Screens of other shapes than 9:16: a tall phone's interface fits its width and its world shows
// 9 units across, and at 9:16 or wider everything is measured exactly as it always was.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/device/input.h"
#include "platform/save/prefs.h"
#include "presentation/achievement_toast.h"
#include "run/achievements.h"
#include "run/daily_dive.h"
#include "run/helper.h"
#include "run/save_keys.h"
#include "tests/menus_support.h"

namespace {

using namespace seaward::test;

struct Size {
  int w, h;
};

std::string Name(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// The screen is not part of a program reset: each test puts it back.
class ScreenShape : public ::testing::Test {
 protected:
  void TearDown() override {
    sw::Device::SetScreenSize(1080, 1920);
    sw::Screen::SetInsets({});
  }
};

// The layout rule, on a canvas and a camera of the game's own values.
struct Measures {
  float scale, canvasW, canvasH, halfHeight, ppu;
};
Measures Measure(Size s) {
  sw::Device::SetScreenSize(s.w, s.h);
  Fresh();
  sw::Canvas* canvas = sw::World::Get().CreateObject("Canvas")->AddComponent<sw::Canvas>();
  sw::Camera* camera = sw::World::Get().CreateObject("Camera")->AddComponent<sw::Camera>();
  const sw::Vec2 size = canvas->Size();
  return {canvas->ScaleFactor(), size.x, size.y, camera->halfHeight(), camera->PixelsPerUnit()};
}

TEST_F(ScreenShape, AtNineBySixteenAndWiderScaleAndCameraAreTodays) {
  // Exactly 9:16 at several sizes, and wider ones (a desktop window, a tablet, landscape).
  for (Size s : {Size{1080, 1920}, Size{405, 720}, Size{720, 1280}, Size{810, 1440},
                 Size{1179, 2096}, Size{768, 1024}, Size{1280, 720}, Size{800, 800}}) {
    SCOPED_TRACE(Name(s));
    const Measures m = Measure(s);
    const float h = float(s.h);
    EXPECT_EQ(m.scale, h / 1920.0f) << "by the height, to the bit";
    EXPECT_EQ(m.halfHeight, 8.0f);
    EXPECT_EQ(m.ppu, h / (2 * 8.0f));
    EXPECT_EQ(m.canvasH, h / (h / 1920.0f));
  }
}

TEST_F(ScreenShape, TallPhonesKeepTheWidthAndShowMoreHeight) {
  for (Size s : {Size{390, 844}, Size{360, 800}, Size{412, 915}, Size{1080, 2400}, Size{360, 840},
                 Size{1079, 1920}}) {
    SCOPED_TRACE(Name(s));
    const Measures m = Measure(s);
    EXPECT_EQ(m.scale, float(s.w) / 1080.0f) << "by the width";
    EXPECT_NEAR(m.canvasW, 1080, 0.01f);
    EXPECT_GT(m.canvasH, 1920);
    EXPECT_NEAR(2 * m.halfHeight * float(s.w) / float(s.h), 9, 1e-4f) << "9 units across";
    EXPECT_NEAR(m.halfHeight, 8.0f * 9 * float(s.h) / (16 * float(s.w)), 1e-4f);
    EXPECT_NEAR(m.ppu, float(s.w) / 9, 1e-3f);
  }
}

// What the player can press, in screen pixels.
struct Pressable {
  std::string path;
  sw::Rect rect;
};
std::vector<Pressable> Buttons() {
  std::vector<Pressable> out;
  for (const auto& o : sw::World::Get().objects()) {
    if (o->destroyed() || !o->activeInHierarchy() || !o->GetComponent<sw::Button>()) continue;
    auto* rt = o->GetComponent<sw::RectTransform>();
    if (!rt || !rt->canvas()) continue;
    const float k = rt->canvas()->ScaleFactor();
    const sw::Rect r = rt->CanvasRect();
    if (r.w <= 0 || r.h <= 0) continue;  // eased away to nothing
    out.push_back({o->Path(), {r.x * k, r.y * k, r.w * k, r.h * k}});
  }
  return out;
}

// Every button on the screen lies wholly inside it, clear of the edges the phone keeps (one
// wholly outside is a panel put away), and each that the moment shows is there.
void ExpectNothingCut(Size s, const std::string& moment, const std::vector<std::string>& shown) {
  SCOPED_TRACE(Name(s) + " " + moment);
  const sw::Screen::Insets in = sw::Screen::insets();
  const float e = 0.5f;
  // The safe part of the screen, y up from the bottom as the rects are.
  const float x0 = float(in.left), x1 = float(s.w - in.right);
  const float y0 = float(in.bottom), y1 = float(s.h - in.top);
  const auto inside = [&](const sw::Rect& r) {
    return r.x >= x0 - e && r.y >= y0 - e && r.x + r.w <= x1 + e && r.y + r.h <= y1 + e;
  };
  const std::vector<Pressable> all = Buttons();
  for (const Pressable& b : all) {
    const sw::Rect r = b.rect;
    // Put away: wholly off the safe part (a row slid up for a panel may peek into the notch).
    const bool outside = r.x + r.w <= x0 || r.x >= x1 || r.y + r.h <= y0 || r.y >= y1;
    if (outside) continue;
    EXPECT_TRUE(inside(r)) << b.path << " is cut: " << r.x << "," << r.y << " " << r.w << "x"
                           << r.h;
  }
  for (const std::string& path : shown) {
    bool on = false;
    for (const Pressable& b : all) on = on || (b.path == path && inside(b.rect));
    EXPECT_TRUE(on) << path << " on screen";
  }
}

TEST_F(ScreenShape, NothingOnTheMenusIsCutOffOnATallPhone) {
  for (Size s : {Size{390, 844}, Size{360, 800}, Size{412, 915}, Size{360, 840}, Size{720, 1280}}) {
    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    Load("HOME");
    Step(90);
    ExpectNothingCut(s, "home",
                     {"Canvas/Play", "Canvas/Daily", "Canvas/Top/Sound", "Canvas/Bottom/Characters",
                      "Canvas/Bottom/Leaderboard", "Canvas/Bottom/Settings", "Canvas/Bottom/NoAds",
                      "Canvas/Records"});
    // Touched where it is drawn, as a finger does: the panel opens.
    for (const Pressable& b : Buttons())
      if (b.path == "Canvas/Bottom/Settings") {
        const sw::Vec2 at{b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2};
        Press(at.x, at.y);
        Release(at.x, at.y);
      }
    Step(90);
    ExpectNothingCut(
        s, "settings",
        {"Canvas/SettingsPanel/Close", "Canvas/SettingsPanel/Music", "Canvas/SettingsPanel/Vibrate",
         "Canvas/SettingsPanel/RemoveAds", "Canvas/SettingsPanel/Ranking"});
    Click("Canvas/SettingsPanel/Ranking");
    Step(60);
    ExpectNothingCut(s, "ranking", {"Canvas/Ranking/Panel/Window/Close"});

    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    Load("HOME");
    Step(90);
    PressKey("Escape");
    Step(30);
    ASSERT_TRUE(At("Canvas/Exit/Dialog")->activeSelf());
    ExpectNothingCut(s, "exit dialog",
                     {"Canvas/Exit/Dialog/Window/Yes", "Canvas/Exit/Dialog/Window/No"});

    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    Load("GAMEOVER");
    Step(120);
    ExpectNothingCut(s, "game over",
                     {"Canvas/Replay", "Canvas/Home", "Canvas/Share", "Canvas/Characters",
                      "Canvas/Leaderboard"});

    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    Load("RECORDS");
    Step(120);
    ExpectNothingCut(s, "records", {"Canvas/Tabs/Figures", "Canvas/Tabs/Badges", "Canvas/Back"});
    Click("Canvas/Tabs/Badges");
    Step(2);
    ExpectNothingCut(s, "achievements", {"Canvas/Tabs/Figures", "Canvas/Back"});

    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    Load("CHARACTERS");
    Step(120);
    ExpectNothingCut(s, "characters",
                     {"Canvas/Previous", "Canvas/Next", "Canvas/Actions/Choose", "Canvas/Back"});

    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    Load("GAMEPLAY");
    Step(60);
    ExpectNothingCut(s, "dive", {"Canvas/PauseButton"});
    Click("Canvas/PauseButton");
    Step(60);
    ExpectNothingCut(s, "paused",
                     {"Canvas/PausePanel/Window/Resume", "Canvas/PausePanel/Window/Home"});
    At("Canvas/PausePanel")->SetActive(false);
    // The panels a dive's end brings up, each on its own.
    for (const auto& [panel, answers] : {std::pair<std::string, std::vector<std::string>>{
                                             "ContinuePanel", {"Continue", "Decline"}},
                                         {"CheckpointPanel", {"Save", "Close"}}}) {
      At("Canvas/" + panel)->SetActive(true);
      Step(60);
      ExpectNothingCut(
          s, panel, {"Canvas/" + panel + "/" + answers[0], "Canvas/" + panel + "/" + answers[1]});
      At("Canvas/" + panel)->SetActive(false);
    }
  }
}

// A phone with a notch and a gesture bar (and, held otherwise, cut-outs at its sides): the world
// is drawn under them, every button keeps out of them, and a touch lands where it is drawn.
TEST_F(ScreenShape, TheInterfaceKeepsClearOfANotchAndTheGestureBar) {
  const Size s{1170, 2532};  // 390x844 at ratio 3
  for (sw::Screen::Insets in :
       {sw::Screen::Insets{0, 141, 0, 102}, sw::Screen::Insets{132, 60, 90, 63}}) {
    SCOPED_TRACE(std::to_string(in.left) + "," + std::to_string(in.top) + "," +
                 std::to_string(in.right) + "," + std::to_string(in.bottom));
    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    sw::Screen::SetInsets(in);
    Load("HOME");
    Step(90);
    ExpectNothingCut(s, "home", {"Canvas/Play", "Canvas/Top/Sound", "Canvas/Bottom/Settings"});
    // The world still fills the whole screen, the insets too.
    sw::Camera* camera = sw::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_NEAR(2 * camera->halfHeight() * camera->PixelsPerUnit(), float(s.h), 1.0f);
    for (const Pressable& b : Buttons())
      if (b.path == "Canvas/Bottom/Settings") {
        const sw::Vec2 at{b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2};
        Press(at.x, at.y);
        Release(at.x, at.y);
      }
    Step(90);
    ExpectNothingCut(s, "settings", {"Canvas/SettingsPanel/Close", "Canvas/SettingsPanel/Music"});

    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    sw::Screen::SetInsets(in);
    Load("GAMEPLAY");
    Step(60);
    ExpectNothingCut(s, "dive", {"Canvas/PauseButton"});
  }
}

// An achievement earned in a dive shows its toast clear of the dive's own interface, never over
// the hearts, the height, the diamonds, the daily line or the pause button, on every shape and
// inside the safe area; and it still comes in and goes.
TEST_F(ScreenShape, TheAchievementToastKeepsClearOfTheDivesInterface) {
  const std::vector<std::string> hud = {"Canvas/HUD/Hearts/Heart0", "Canvas/HUD/Hearts/Heart1",
                                        "Canvas/HUD/Hearts/Heart2", "Canvas/HUD/Meter",
                                        "Canvas/HUD/DiamondIcon",   "Canvas/HUD/Diamonds",
                                        "Canvas/HUD/Daily",         "Canvas/PauseButton"};
  const auto onScreen = [](sw::Object* o) {
    auto* rt = o ? o->GetComponent<sw::RectTransform>() : nullptr;
    const float k = rt ? rt->canvas()->ScaleFactor() : 0;
    const sw::Rect r = rt ? rt->CanvasRect() : sw::Rect{};
    return sw::Rect{r.x * k, r.y * k, r.w * k, r.h * k};
  };
  struct Shape {
    Size size;
    sw::Screen::Insets insets;
  };
  for (const Shape& shape :
       {Shape{{1080, 1920}, {}}, Shape{{1170, 2532}, {0, 141, 0, 102}}, Shape{{1536, 2048}, {}}})
    for (const bool daily : {false, true}) {
      const Size s = shape.size;
      SCOPED_TRACE(Name(s) + (daily ? " daily" : ""));
      Boot();
      sw::Device::SetScreenSize(s.w, s.h);
      sw::Screen::SetInsets(shape.insets);
      game::DailyDive::pending = daily;
      Load("GAMEPLAY");
      Step(60);
      ASSERT_EQ(At("Canvas/HUD/Daily")->activeInHierarchy(), daily);
      game::AchievementToast* toast = game::AchievementToast::Intance();
      sw::Prefs::SetInt(game::save::BadgeKey(game::kGoals[0].id), 1);
      Step(40);  // in, and at rest
      ASSERT_EQ(toast->showing(), game::kGoals[0].id);
      const sw::Rect band = onScreen(&toast->band->object());
      EXPECT_GE(band.x, 0);
      EXPECT_LE(band.x + band.w, float(s.w));
      EXPECT_LE(band.y + band.h, float(s.h - shape.insets.top)) << "below the notch";
      EXPECT_GE(band.y, float(shape.insets.bottom)) << "above the gesture bar";
      for (const std::string& path : hud) {
        sw::Object* o = At(path);
        ASSERT_NE(o, nullptr) << path;
        if (!o->activeInHierarchy()) continue;
        const sw::Rect r = onScreen(o);
        EXPECT_TRUE(r.y >= band.y + band.h || band.y >= r.y + r.h)
            << path << " under the toast: " << r.y << ".." << r.y + r.h << " against " << band.y
            << ".." << band.y + band.h;
      }
      Step(60 * 4);
      EXPECT_TRUE(toast->showing().empty());
      EXPECT_FALSE(toast->band->object().activeSelf()) << "gone after its time";
    }
}

// The world is laid out from the helper's first look through the camera: on a tall phone the
// same playing width as at 9:16, and the low edge of the world at the taller screen's bottom.
TEST_F(ScreenShape, TheWorldIsLaidOutForTheTallerView) {
  for (Size s : {Size{405, 720}, Size{390, 844}}) {
    SCOPED_TRACE(Name(s));
    Boot();
    sw::Device::SetScreenSize(s.w, s.h);
    Load("GAMEPLAY");
    Step(2);
    const sw::Vec2 limit = game::Helper::_screenLimit;
    EXPECT_NEAR(limit.x, 4.0f, 1e-4f) << "half of 9 units, less half a unit";
    EXPECT_NEAR(limit.y, -8.0f * 9 * float(s.h) / (16 * float(s.w)), 1e-3f);
  }
}

}  // namespace
