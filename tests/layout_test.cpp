// Every screen at the phone and tablet sizes the game is played at, in both languages: no words
// run out of their box or off the screen, and none lie over another element — an icon, another
// label, the surf line where the sea meets the sky, a height sign on the ladder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/ext_init.h"
#include "platform/builtin/components.h"
#include "platform/builtin/ui.h"
#include "platform/device/device.h"
#include "platform/device/input.h"
#include "platform/render/font.h"
#include "run/player.h"
#include "tests/menus_support.h"

namespace {

using namespace seaward::test;

struct Box {
  std::string path;
  sw::Rect r;  // screen pixels, y up
  sw::Object* o = nullptr;
};

bool Overlap(const sw::Rect& a, const sw::Rect& b, float e) {
  return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}
bool Inside(const sw::Rect& in, const sw::Rect& out, float e) {
  return in.x >= out.x - e && in.y >= out.y - e && in.x + in.w <= out.x + out.w + e &&
         in.y + in.h <= out.y + out.h + e;
}
bool Within(const sw::Object* o, const sw::Object* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}
float Alpha(sw::Object* o) {
  float a = 1;
  for (sw::Object* p = o; p; p = p->parent())
    if (auto* g = p->GetComponent<sw::CanvasGroup>()) a *= g->alpha;
  return a;
}

// The words of every label on the interface, where they are drawn, and the box each was given.
void Labels(std::vector<Box>& words, std::vector<Box>& boxes) {
  for (const auto& o : sw::World::Get().objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    auto* t = o->GetComponent<sw::Text>();
    auto* rt = o->GetComponent<sw::RectTransform>();
    if (!t || !rt || !rt->canvas() ||
        sw::StripRichText(t->text).find_first_not_of(' ') == std::string::npos)
      continue;
    if (t->color.a <= 0.05f || Alpha(o.get()) <= 0.05f) continue;
    const float k = rt->canvas()->ScaleFactor();
    sw::Rect r = rt->CanvasRect();
    // A copy stretched over its label (an outline) has no box of its own: the label's is its box.
    if (r.w <= 0 || r.h <= 0)
      if (sw::Object* up = o->parent())
        if (auto* prt = up->GetComponent<sw::RectTransform>()) r = prt->CanvasRect();
    const sw::TextLayout& l = t->LayoutIn(*t->ResolvedFont(), r.w, r.h);
    const float x = t->hAlign == 0   ? r.x
                    : t->hAlign == 2 ? r.x + r.w - l.width
                                     : r.x + (r.w - l.width) / 2;
    const float y = t->vAlign == 0   ? r.y + r.h - l.height
                    : t->vAlign == 2 ? r.y
                                     : r.y + (r.h - l.height) / 2;
    words.push_back({o->Path(), {x * k, y * k, l.width * k, l.height * k}, o.get()});
    boxes.push_back({o->Path(), {r.x * k, r.y * k, r.w * k, r.h * k}, o.get()});
  }
}

// The pictures of the interface that a label could lie over: icons, buttons, badges.
std::vector<Box> Pictures() {
  std::vector<Box> out;
  for (const auto& o : sw::World::Get().objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    auto* i = o->GetComponent<sw::Image>();
    auto* rt = o->GetComponent<sw::RectTransform>();
    if (!i || !i->sprite || !rt || !rt->canvas() || i->color.a <= 0.05f) continue;
    if (Alpha(o.get()) <= 0.05f) continue;
    const float k = rt->canvas()->ScaleFactor();
    const sw::Rect r = rt->CanvasRect();
    if (r.w <= 0 || r.h <= 0) continue;
    out.push_back({o->Path(), {r.x * k, r.y * k, r.w * k, r.h * k}, o.get()});
  }
  return out;
}

// Things of the world the interface must leave clear, on the screen: the top of the waves (the
// surf line) and the ladder's height signs.
std::vector<Box> WorldMarks() {
  std::vector<Box> out;
  const sw::Camera* cam = sw::Camera::main();
  if (!cam) return out;
  for (const auto& o : sw::World::Get().objects()) {
    if (o->destroyed() || !o->activeInHierarchy()) continue;
    auto* s = o->GetComponent<sw::SpriteRenderer>();
    if (!s || !s->sprite || s->color.a <= 0.05f) continue;
    const bool waves = o->name == "Waves";  // the surf line, a band of white foam
    const bool sign = s->sprite->path == "Ladder/label";
    if (!waves && !sign) continue;
    const sw::Vec2 size = s->sprite->WorldSize();
    const sw::Vec3 p = o->position(), k = o->lossyScale();
    const float w = size.x * std::abs(k.x), h = size.y * std::abs(k.y);
    const float left = p.x - w * s->sprite->pivot.x, bottom = p.y - h * s->sprite->pivot.y;
    const sw::Vec3 a = cam->WorldToScreenPoint({left, bottom, 0});
    const sw::Vec3 b = cam->WorldToScreenPoint({left + w, bottom + h, 0});
    out.push_back({o->Path(), {a.x, a.y, b.x - a.x, b.y - a.y}, o.get()});
  }
  return out;
}

// What `root` shows (the screen's canvas, or a panel over it, which hides what is behind).
void ExpectClear(const std::string& moment, const std::string& root = "Canvas") {
  SCOPED_TRACE(moment);
  const float W = float(sw::Screen::width()), H = float(sw::Screen::height());
  const float e = 1.0f;  // pixels
  const sw::Object* top = At(root);
  ASSERT_NE(top, nullptr) << root;
  const auto shown = [&](const Box& b) {
    const bool off = b.r.x + b.r.w <= 0 || b.r.x >= W || b.r.y + b.r.h <= 0 || b.r.y >= H;
    return !off && Within(b.o, top);
  };
  std::vector<Box> allWords, allBoxes, words, boxes, pictures;
  Labels(allWords, allBoxes);
  for (size_t i = 0; i < allWords.size(); ++i)
    if (shown(allWords[i])) words.push_back(allWords[i]), boxes.push_back(allBoxes[i]);
  ASSERT_FALSE(words.empty());
  for (const Box& p : Pictures())
    if (shown(p)) pictures.push_back(p);
  const std::vector<Box> marks = WorldMarks();
  for (size_t i = 0; i < words.size(); ++i) {
    const Box& w = words[i];
    EXPECT_TRUE(Inside(w.r, boxes[i].r, e))
        << w.path << " runs out of its box: " << w.r.x << "," << w.r.y << " " << w.r.w << "x"
        << w.r.h << " in " << boxes[i].r.x << "," << boxes[i].r.y << " " << boxes[i].r.w << "x"
        << boxes[i].r.h;
    EXPECT_TRUE(Inside(w.r, {0, 0, W, H}, e)) << w.path << " runs off the screen";
    for (size_t j = i + 1; j < words.size(); ++j) {
      const Box& v = words[j];
      // An outline is the same words drawn again around them.
      if (v.o->parent() == w.o->parent() &&
          v.o->GetComponent<sw::Text>()->text == w.o->GetComponent<sw::Text>()->text)
        continue;
      EXPECT_FALSE(Overlap(w.r, v.r, e)) << w.path << " lies over " << v.path;
    }
    bool held = false;
    for (const Box& p : pictures) {
      // Words on their button, a panel or a card: the picture holds them.
      if (Within(w.o, p.o) || Inside(w.r, p.r, e)) {
        held = held || Inside(w.r, p.r, e);
        continue;
      }
      EXPECT_FALSE(Overlap(w.r, p.r, e)) << w.path << " lies over " << p.path;
    }
    // Words on a window or a card are read against it, not against the world behind.
    if (!held) {
      for (const Box& m : marks) EXPECT_FALSE(Overlap(w.r, m.r, e)) << w.path << " on " << m.path;
    }
  }
  // The interface's pictures leave the height signs clear (the steering hint's arrows).
  for (const Box& p : pictures)
    for (const Box& m : marks)
      if (m.o->name != "Waves" && !Inside(m.r, p.r, e)) {
        EXPECT_FALSE(Overlap(p.r, m.r, e)) << p.path << " over " << m.path;
      }
}

struct Size {
  int w, h;
};

class Layout : public ::testing::TestWithParam<Size> {
 protected:
  void TearDown() override { sw::Device::SetScreenSize(1080, 1920); }
  // A fresh program at this size and language, on `scene`, its entrance over.
  void Open(const char* lang, const char* scene, int frames = 120) {
    Boot();
    sw::Device::SetScreenSize(GetParam().w, GetParam().h);
    game::ExtInit::forcedLanguage = lang;
    Load(scene);
    Step(frames);
  }
};

TEST_P(Layout, NoWordsOutOfTheirBoxOrOverAnotherElement) {
  for (const char* lang : {"en", "zh-CHS"}) {
    SCOPED_TRACE(std::string(lang) + " " + std::to_string(GetParam().w) + "x" +
                 std::to_string(GetParam().h));
    Open(lang, "HOME");
    ExpectClear("home");
    Click("Canvas/Bottom/Settings");
    Step(90);
    ExpectClear("settings", "Canvas/SettingsPanel");
    Click("Canvas/SettingsPanel/Ranking");
    Step(60);
    ExpectClear("ranking", "Canvas/Ranking/Panel");

    Open(lang, "HOME");
    PressKey("Escape");
    Step(30);
    ExpectClear("exit dialog", "Canvas/Exit/Dialog");

    Open(lang, "GAMEOVER");
    ExpectClear("game over");
    for (const char* scene : {"CHARACTERS", "CHARACTERS2", "RECORDS"}) {
      Open(lang, scene);
      ExpectClear(scene);
    }

    Open(lang, "GAMEPLAY", 60);
    ExpectClear("standing");
    Press(float(GetParam().w) / 4, float(GetParam().h) / 2);
    Release(float(GetParam().w) / 4, float(GetParam().h) / 2);
    Step(30);
    ExpectClear("falling, the steering hint");
    Open(lang, "GAMEPLAY", 60);
    Click("Canvas/PauseButton");
    Step(60);
    ExpectClear("paused", "Canvas/PausePanel");
    At("Canvas/PausePanel")->SetActive(false);
    for (const char* panel : {"Canvas/ContinuePanel", "Canvas/CheckpointPanel"}) {
      At(panel)->SetActive(true);
      Step(60);
      ExpectClear(panel, panel);
      At(panel)->SetActive(false);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, Layout,
                         ::testing::Values(Size{405, 720}, Size{540, 960}, Size{1080, 1920},
                                           Size{390, 844}, Size{768, 1024}),
                         [](const auto& info) {
                           return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
