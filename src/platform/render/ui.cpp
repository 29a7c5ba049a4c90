#include "platform/render/ui.h"

#include <type_traits>
#include <typeinfo>

#include "platform/builtin/components.h"
#include "platform/device/input.h"
#include "platform/objects/statics.h"
#include "platform/objects/world.h"
#include "platform/scene/resources.h"

namespace sw {

SW_COMPONENT(Canvas);
SW_COMPONENT(RectTransform);
SW_COMPONENT(Image);
SW_COMPONENT(Text);
SW_COMPONENT(Button);
SW_COMPONENT(CanvasGroup);

float Canvas::ScaleFactor() const {
  if (referenceHeight <= 0) return 1.0f;
  // The canvas is the 9:16 box of its reference height; a narrower screen fits its width (the
  // canvas then grows taller than the reference height), so nothing is cut at the sides.
  if (Screen::NarrowerThanLayout())
    return Screen::width() / (referenceHeight * Screen::kLayoutW / Screen::kLayoutH);
  return Screen::height() / referenceHeight;
}

Vec2 Canvas::Size() const {
  float s = ScaleFactor();
  return {Screen::width() / s, Screen::height() / s};
}

Canvas* RectTransform::canvas() const {
  for (Object* o = objectPtr(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

namespace {
// The rect of an object in its canvas: a canvas root fills the canvas; an object without a
// RectTransform passes its parent's rect on.
Rect RectOf(const Object* o) {
  if (!o) return {};
  if (auto* c = o->GetComponent<Canvas>()) {
    Vec2 s = c->Size();
    return {0, 0, s.x, s.y};
  }
  Rect pr = RectOf(o->parent());
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt) return pr;
  // Scale applies around the pivot and multiplies down the hierarchy: the parents' scale (the
  // parent's rect already carries it) also shrinks this element's offset and its own size, so a
  // window that pops in by scale carries its buttons and labels with it.
  Vec2 up{1, 1};
  for (const Object* p = o->parent(); p && !p->GetComponent<Canvas>(); p = p->parent()) {
    up.x *= p->localScale.x;
    up.y *= p->localScale.y;
  }
  const float parentW = up.x != 0 ? pr.w / up.x : 0, parentH = up.y != 0 ? pr.h / up.y : 0;
  float w = (rt->anchorMax.x - rt->anchorMin.x) * parentW + rt->sizeDelta.x;
  float h = (rt->anchorMax.y - rt->anchorMin.y) * parentH + rt->sizeDelta.y;
  float px = pr.x + Lerp(rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x) * pr.w +
             rt->anchoredPosition.x * up.x;
  float py = pr.y + Lerp(rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y) * pr.h +
             rt->anchoredPosition.y * up.y;
  w *= o->localScale.x * up.x;
  h *= o->localScale.y * up.y;
  return {px - w * rt->pivot.x, py - h * rt->pivot.y, w, h};
}
}  // namespace

Rect RectTransform::CanvasRect() const { return RectOf(objectPtr()); }

Font* Text::ResolvedFont() const {
  if (font) return font.get();
  static std::shared_ptr<Font> fallback;
  if (!fallback) fallback = Resources::DefaultFont();
  return fallback.get();
}

TextStyle Text::Style() const {
  TextStyle s;
  s.fontSize = fontSize;
  s.autoSize = autoSize;
  s.minSize = minSize;
  s.maxSize = maxSize;
  s.upperCase = upperCase;
  s.wrap = wrap;
  s.hAlign = HAlign(Clamp(hAlign, 0, 2));
  s.vAlign = VAlign(Clamp(vAlign, 0, 2));
  s.color = color;
  return s;
}

std::vector<Vec2> Text::ShadowOffsets() const {
  if (shadowColor.a <= 0) return {};
  if (shadowSpread <= 0) return {shadowOffset};
  // The diagonals at the same radius as the sides, so the rim is equally thick all round.
  const float d = shadowSpread * 0.7071f;
  const Vec2 ring[8] = {{shadowSpread, 0},  {d, d},   {0, shadowSpread},  {-d, d},
                        {-shadowSpread, 0}, {-d, -d}, {0, -shadowSpread}, {d, -d}};
  std::vector<Vec2> out{shadowOffset};
  for (Vec2 r : ring) out.push_back(shadowOffset + r);
  return out;
}

Vec2 Text::BoxSize() const {
  if (auto* rt = GetComponent<RectTransform>()) {
    Rect r = rt->CanvasRect();
    return {r.w, r.h};
  }
  return worldSize;
}

const TextLayout& Text::LayoutIn(Font& f, float w, float h) {
  LayoutKey key{text,    &f,       f.atlasEpoch(), w,    h,      fontSize, minSize,
                maxSize, autoSize, upperCase,      wrap, hAlign, vAlign};
  if (!(key == laidOutFor_)) {
    layout_ = f.Layout(text, w, h, Style());
    // Laying out may add glyphs to the atlas and move the others: the epoch after it counts.
    key.epoch = f.atlasEpoch();
    laidOutFor_ = std::move(key);
  }
  return layout_;
}

float Text::ForceLayout() {
  Font* f = ResolvedFont();
  if (!f) return fontSize;
  Vec2 box = BoxSize();
  TextLayout l = f->Layout(text, box.x, box.y, Style());
  if (autoSize) return l.chosenSize;
  return fontSize;
}

void Button::Click() {
  if (!interactable || !isActiveAndEnabled()) return;
  onAnyClick.Raise();
  onClick.Invoke();
}

// Pointer routing

namespace {
SW_STATIC(Ref<Button>, g_pressed);

bool Blocked(const Object* o) {
  for (; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && (!g->blocksRaycasts)) return true;
  return false;
}
bool GroupInteractable(const Object* o) {
  for (; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

// Walks canvases front to back and returns the topmost element under the point.
struct Hit {
  Object* element = nullptr;
  Button* button = nullptr;
};

// GetComponent<T>() for a final T, by exact type: the hit test runs on every frame of a press and
// looks at every component of every element.
template <class T>
T* Own(const Object* o) {
  static_assert(std::is_final_v<T>);
  for (const auto& c : o->components()) {
    Component& component = *c;
    if (!component.destroyed() && typeid(component) == typeid(T))
      return static_cast<T*>(&component);
  }
  return nullptr;
}

void Collect(Object* o, Vec2 p, float scale, Hit& hit) {
  if (!o->activeInHierarchy() || o->destroyed()) return;
  bool catches = false;
  if (auto* img = Own<Image>(o); img && img->enabled() && img->raycastTarget) catches = true;
  auto* btn = Own<Button>(o);
  if (btn && btn->enabled()) catches = true;
  if (catches && o->GetComponent<RectTransform>() && !Blocked(o)) {
    Rect r = RectOf(o);
    if (p.x >= r.x * scale && p.x <= (r.x + r.w) * scale && p.y >= r.y * scale &&
        p.y <= (r.y + r.h) * scale) {
      hit.element = o;  // later in draw order is on top
      // The button that catches it: the element's own or its nearest parent's.
      hit.button = nullptr;
      for (Object* x = o; x; x = x->parent())
        if (auto* b = Own<Button>(x); b && b->enabled()) {
          hit.button = b;
          break;
        }
    }
  }
  for (Object* ch : o->children()) Collect(ch, p, scale, hit);
}

Hit HitTest(Vec2 p) {
  const std::vector<Canvas*> canvases = RootCanvases();
  Hit best;
  for (Canvas* c : canvases) {
    if (!c->enabled()) continue;
    Hit h;
    Collect(&c->object(), p, c->ScaleFactor(), h);
    if (h.element) best = h;
  }
  return best;
}
}  // namespace

std::vector<Canvas*> RootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : Canvas::live.items()) {
    bool nested = false;
    for (Object* p = c->object().parent(); p && !nested; p = p->parent())
      nested = p->GetComponent<Canvas>() != nullptr;
    if (!nested) out.push_back(c);
  }
  // By sorting order, then in the order they were made.
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->object().instanceId() < b->object().instanceId();
  });
  return out;
}

Button* UiInput::ButtonAt(Vec2 screen) { return HitTest(screen).button; }
bool UiInput::OverElement(Vec2 screen) { return HitTest(screen).element != nullptr; }

void UiInput::Process() {
  const InputFrame& f = Input::frame();
  bool relevant = f.pointerPressed || f.pointerHeld || f.pointerReleased;
  Hit h = relevant ? HitTest(f.pointerPos) : Hit{};
  Input::SetOverUI(h.element != nullptr);
  if (f.pointerPressed) g_pressed.Reset(h.button);
  if (f.pointerReleased) {
    Button* b = g_pressed.get();
    g_pressed.Reset();
    if (b && b == h.button && b->interactable && GroupInteractable(&b->object())) b->Click();
  }
}

Tween DOAnchorPos(RectTransform* r, Vec2 to, float duration) {
  return World::Get()
      .tweens()
      .To([r] { return r->anchoredPosition; }, [r](Vec2 v) { r->anchoredPosition = v; }, to,
          duration)
      .SetLink(r->LifetimeToken());
}

}  // namespace sw
