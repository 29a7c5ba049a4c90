// The pointer's hit test keeps the elements that can catch the pointer from one frame to the
// next; whatever happens to the interface while a finger is down, it must find the element a
// walk of every element finds, and the same button.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/builtin/ui.h"
#include "platform/device/input.h"

namespace {

using sw::Button;
using sw::Canvas;
using sw::CanvasGroup;
using sw::Image;
using sw::Object;
using sw::RectTransform;
using sw::Vec2;

// The hit test as a walk of every active object of every root canvas, front element last.
struct Found {
  Object* element = nullptr;
  Button* button = nullptr;
};

bool Blocked(const Object* o) {
  for (; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return true;
  return false;
}

void Walk(Object* o, Vec2 p, float scale, Found& f) {
  if (!o->activeInHierarchy() || o->destroyed()) return;
  auto* image = o->GetComponent<Image>();
  auto* button = o->GetComponent<Button>();
  const bool catches =
      (image && image->enabled() && image->raycastTarget) || (button && button->enabled());
  auto* rt = o->GetComponent<RectTransform>();
  if (catches && rt && !Blocked(o)) {
    const sw::Rect r = rt->CanvasRect();
    if (p.x >= r.x * scale && p.x <= (r.x + r.w) * scale && p.y >= r.y * scale &&
        p.y <= (r.y + r.h) * scale) {
      f = {o, nullptr};
      for (Object* x = o; x && !f.button; x = x->parent())
        if (auto* b = x->GetComponent<Button>(); b && b->enabled()) f.button = b;
    }
  }
  for (Object* ch : o->children()) Walk(ch, p, scale, f);
}

Found ByWalk(Vec2 p) {
  Found best;
  for (Canvas* c : sw::RootCanvases()) {
    if (!c->enabled()) continue;
    Found f;
    Walk(&c->object(), p, c->ScaleFactor(), f);
    if (f.element) best = f;
  }
  return best;
}

Object* Make(const std::string& name, Object* parent, Vec2 size, Vec2 at, bool image, bool button) {
  Object* o = sw::World::Get().CreateObject(name, parent);
  auto* rt = o->AddComponent<RectTransform>();
  rt->sizeDelta = size;
  rt->anchoredPosition = at;
  if (image) o->AddComponent<Image>();
  if (button) o->AddComponent<Button>();
  return o;
}

// Two root canvases at different scales, overlapping elements, a button whose icon catches for
// it, an object without a rect between an element and its canvas (and a scale on it), a canvas
// inside a canvas, a group, and an inactive element.
struct Interface {
  Object *back, *front, *panel, *row, *play, *icon, *bare, *nested, *deep, *popup, *close, *hidden,
      *shelf, *veil;
};

Interface Build() {
  sw::World& w = sw::World::Get();
  Interface u{};
  u.back = w.CreateObject("Back");
  u.back->AddComponent<Canvas>()->referenceHeight = 1920;
  u.panel = Make("Panel", u.back, {900, 1500}, {0, 0}, true, false);
  u.panel->AddComponent<CanvasGroup>();
  u.row = w.CreateObject("Row", u.panel);  // no rect of its own: the panel's passes on
  u.row->localScale = {0.8f, 0.9f, 1};
  u.play = Make("Play", u.row, {400, 200}, {-150, 300}, true, true);
  u.icon = Make("Icon", u.play, {120, 120}, {60, 0}, true, false);
  u.bare = Make("Bare", u.row, {300, 300}, {200, -300}, false, true);  // a button, no image
  u.nested = Make("Nested", u.panel, {500, 500}, {0, -500}, false, false);
  u.nested->AddComponent<Canvas>()->referenceHeight = 0;
  u.deep = Make("Deep", u.nested, {200, 200}, {100, 100}, true, false);
  u.veil = Make("Veil", u.back, {1080, 1920}, {0, 0}, true, false);
  u.veil->GetComponent<Image>()->raycastTarget = false;
  u.front = w.CreateObject("Front");
  auto* fc = u.front->AddComponent<Canvas>();
  fc->referenceHeight = 960;  // two pixels a unit
  fc->sortingOrder = 5;
  u.popup = Make("Popup", u.front, {300, 300}, {0, -100}, true, true);
  u.close = Make("Close", u.popup, {60, 60}, {120, 120}, true, true);
  u.hidden = Make("Hidden", u.front, {400, 400}, {0, 200}, true, true);
  u.hidden->SetActive(false);
  u.shelf = sw::World::Get().CreateObject("Shelf", u.front);
  u.shelf->SetActive(false);
  return u;
}

// Every 24 pixels over the screen and a little beyond it.
void ExpectSameAsWalk(const std::string& when) {
  SCOPED_TRACE(when);
  int differ = 0;
  for (float y = -24; y <= sw::Screen::height() + 24 && differ < 3; y += 24)
    for (float x = -24; x <= sw::Screen::width() + 24 && differ < 3; x += 24) {
      const Vec2 p{x, y};
      const Found want = ByWalk(p);
      Object* got = sw::UiInput::ElementAt(p);
      Button* button = sw::UiInput::ButtonAt(p);
      if (got == want.element && button == want.button) continue;
      ++differ;
      ADD_FAILURE() << "at (" << x << ", " << y
                    << "): " << (got ? got->Path() : std::string("nothing")) << " instead of "
                    << (want.element ? want.element->Path() : std::string("nothing"));
    }
}

TEST(PointerHitTest, StaysTheWalksAnswerWhateverChangesWhileTheFingerIsDown) {
  seaward::test::Fresh();
  sw::Screen::Set(1080, 1920);
  Interface u = Build();
  sw::World& w = sw::World::Get();
  sw::InputFrame held;
  held.pointerHeld = true;
  held.pointerPos = {540, 1200};
  auto frame = [&] { w.Frame(1.0 / 60.0, held); };
  frame();
  ASSERT_TRUE(ByWalk({540, 960}).element) << "the fixture has elements under the point";

  // Each step changes the interface between two held frames; the hit test is compared with the
  // walk at once (within the frame of the change) and again after the next frame.
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  Object* spare = nullptr;
  const Step steps[] = {
      {"as built", [] {}},
      {"an image disabled", [&] { u.panel->GetComponent<Image>()->SetEnabled(false); }},
      {"and enabled again", [&] { u.panel->GetComponent<Image>()->SetEnabled(true); }},
      {"an icon no longer a raycast target",
       [&] { u.icon->GetComponent<Image>()->raycastTarget = false; }},
      {"a button disabled under its icon",
       [&] {
         u.icon->GetComponent<Image>()->raycastTarget = true;
         u.play->GetComponent<Button>()->SetEnabled(false);
       }},
      {"the front canvas's element shown", [&] { u.hidden->SetActive(true); }},
      {"a group letting rays through",
       [&] {
         u.play->GetComponent<Button>()->SetEnabled(true);
         u.panel->GetComponent<CanvasGroup>()->blocksRaycasts = false;
       }},
      {"and stopping them again",
       [&] { u.panel->GetComponent<CanvasGroup>()->blocksRaycasts = true; }},
      {"an element moved, grown and scaled",
       [&] {
         auto* rt = u.play->GetComponent<RectTransform>();
         rt->anchoredPosition = {100, 500};
         rt->sizeDelta = {500, 260};
         u.row->localScale = {1.2f, 0.7f, 1};
       }},
      {"the element on top destroyed", [&] { w.Destroy(u.popup); }},
      {"an image taken off its element", [&] { w.Destroy(u.deep->GetComponent<Image>()); }},
      {"a button added to an element", [&] { u.deep->AddComponent<Button>(); }},
      {"an element moved under the other canvas", [&] { u.play->SetParent(u.front, false); }},
      {"an element moved under an inactive one", [&] { u.bare->SetParent(u.shelf, false); }},
      {"the inactive one shown", [&] { u.shelf->SetActive(true); }},
      {"a parent hidden", [&] { u.panel->SetActive(false); }},
      {"and shown again", [&] { u.panel->SetActive(true); }},
      {"a new element made",
       [&] {
         spare = Make("Spare", u.back, {600, 600}, {0, 0}, true, false);
       }},
      {"the canvases' order swapped", [&] { u.back->GetComponent<Canvas>()->sortingOrder = 9; }},
      {"a canvas disabled", [&] { u.back->GetComponent<Canvas>()->SetEnabled(false); }},
      {"and enabled again", [&] { u.back->GetComponent<Canvas>()->SetEnabled(true); }},
      {"a root canvas put inside the other", [&] { u.front->SetParent(spare, false); }},
      {"the screen resized", [&] { sw::Screen::Set(390, 844); }},
      {"and every element destroyed",
       [&] {
         w.Destroy(u.back);
         w.Destroy(u.front);
       }},
  };
  for (const Step& s : steps) {
    s.change();
    ExpectSameAsWalk(std::string(s.what) + ", in the same frame");
    frame();
    ExpectSameAsWalk(std::string(s.what) + ", the next frame");
    EXPECT_EQ(sw::Input::IsPointerOverUI(), ByWalk(held.pointerPos).element != nullptr) << s.what;
  }
}

}  // namespace
