#include "platform/builtin/ui.h"

#include <algorithm>
#include <type_traits>
#include <typeinfo>

#include "platform/base/statics.h"
#include "platform/builtin/components.h"
#include "platform/device/input.h"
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
  // The canvas is the 9:16 box of its reference height inside the screen's safe area; a
  // narrower one fits its width (the canvas then grows taller than the reference height), so
  // nothing is cut at the sides.
  const long long w = Screen::safeWidth(), h = Screen::safeHeight();
  if (w * Screen::kLayoutH < h * Screen::kLayoutW)
    return float(w) / (referenceHeight * Screen::kLayoutW / Screen::kLayoutH);
  return float(h) / referenceHeight;
}

Vec2 Canvas::Size() const {
  float s = ScaleFactor();
  return {Screen::safeWidth() / s, Screen::safeHeight() / s};
}

Rect Canvas::Frame() const {
  const float s = ScaleFactor();
  const Vec2 size = Size();
  return {Screen::insets().left / s, Screen::insets().bottom / s, size.x, size.y};
}

Canvas* RectTransform::canvas() const {
  for (Object* o = objectPtr(); o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

namespace {
// An element's rect inside its parent's rect `pr`, at its own scale `own` and its parents' scale
// `up` (the parent's rect already carries it). Scale applies around the pivot; the parents' scale
// also shrinks the element's offset and its own size, so a window that pops in by scale carries
// its buttons and labels with it.
Rect Placed(const Rect& pr, const RectTransform& rt, Vec3 own, Vec2 up) {
  const float parentW = up.x != 0 ? pr.w / up.x : 0, parentH = up.y != 0 ? pr.h / up.y : 0;
  float w = (rt.anchorMax.x - rt.anchorMin.x) * parentW + rt.sizeDelta.x;
  float h = (rt.anchorMax.y - rt.anchorMin.y) * parentH + rt.sizeDelta.y;
  float px =
      pr.x + Lerp(rt.anchorMin.x, rt.anchorMax.x, rt.pivot.x) * pr.w + rt.anchoredPosition.x * up.x;
  float py =
      pr.y + Lerp(rt.anchorMin.y, rt.anchorMax.y, rt.pivot.y) * pr.h + rt.anchoredPosition.y * up.y;
  w *= own.x * up.x;
  h *= own.y * up.y;
  return {px - w * rt.pivot.x, py - h * rt.pivot.y, w, h};
}

// The rect of an object in its canvas: a canvas root fills the canvas; an object without a
// RectTransform passes its parent's rect on.
Rect RectOf(const Object* o) {
  if (!o) return {};
  if (auto* c = o->GetComponent<Canvas>()) return c->Frame();
  Rect pr = RectOf(o->parent());
  auto* rt = o->GetComponent<RectTransform>();
  if (!rt) return pr;
  // Scale multiplies down the hierarchy.
  Vec2 up{1, 1};
  for (const Object* p = o->parent(); p && !p->GetComponent<Canvas>(); p = p->parent()) {
    up.x *= p->localScale.x;
    up.y *= p->localScale.y;
  }
  return Placed(pr, *rt, o->localScale, up);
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

bool GroupInteractable(const Object* o) {
  for (; o; o = o->parent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

// The topmost element under the point, and the button that takes its clicks.
struct Hit {
  Object* element = nullptr;
  Button* button = nullptr;
};

// GetComponent<T>() for a final T, by exact type.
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

// The pointer is tested on every frame a finger is down, so the elements that can catch it are
// gathered once and kept while the tree stays the same: the objects with an image or a button
// of every root canvas's tree, in the order of a walk of those trees (root canvases in drawing
// order, each tree depth first; later is on top), with what of them only a change of the tree
// can change: their components, the canvas groups above them and the chain their rect is laid
// out along. What a frame can change without touching the tree (enabled flags, raycastTarget,
// blocksRaycasts, rects, the screen) is read at each test.
struct RectStep {
  const Object* object = nullptr;
  const RectTransform* rect = nullptr;  // none: the parent's rect passes on
  bool operator==(const RectStep&) const = default;
};

struct Catcher {
  Object* object = nullptr;
  Image* image = nullptr;
  Button* button = nullptr;
  bool hasRect = false;
  const Canvas* frame = nullptr;  // the nearest canvas at or above it: its rect's frame
  uint32_t groupsBegin = 0, groupsEnd = 0;
  uint32_t stepsBegin = 0, stepsEnd = 0;  // from just under `frame` down to the object
  bool operator==(const Catcher&) const = default;
};

struct RootCatchers {
  Canvas* canvas = nullptr;
  uint32_t begin = 0, end = 0;
  bool operator==(const RootCatchers&) const = default;
};

struct Catchers {
  bool built = false;
  uint64_t treeVersion = 0;
  std::vector<Canvas*> live;      // Canvas::live as it was
  std::vector<int> sortingOrder;  // of each of `live`
  std::vector<RootCatchers> roots;
  std::vector<Catcher> catchers;
  std::vector<const CanvasGroup*> groups;
  std::vector<RectStep> steps;
  bool operator==(const Catchers&) const = default;
};
SW_STATIC(Catchers, g_catchers);

void Gather(Object* o, Catchers& k) {
  if (!o->activeInHierarchy() || o->destroyed()) return;
  Image* image = Own<Image>(o);
  Button* button = Own<Button>(o);
  if (image || button) {
    Catcher c;
    c.object = o;
    c.image = image;
    c.button = button;
    c.hasRect = o->GetComponent<RectTransform>() != nullptr;
    c.groupsBegin = uint32_t(k.groups.size());
    for (const Object* x = o; x; x = x->parent())
      if (auto* g = x->GetComponent<CanvasGroup>()) k.groups.push_back(g);
    c.groupsEnd = uint32_t(k.groups.size());
    c.stepsBegin = uint32_t(k.steps.size());
    const Object* top = o;
    for (; top && !(c.frame = top->GetComponent<Canvas>()); top = top->parent())
      k.steps.push_back({top, top->GetComponent<RectTransform>()});
    c.stepsEnd = uint32_t(k.steps.size());
    std::reverse(k.steps.begin() + c.stepsBegin, k.steps.end());
    k.catchers.push_back(c);
  }
  for (Object* ch : o->children()) Gather(ch, k);
}

const Catchers& CurrentCatchers() {
  Catchers& k = g_catchers;
  const uint64_t version = World::Get().treeVersion();
  const std::vector<Canvas*>& live = Canvas::live.items();
  bool same = k.built && k.treeVersion == version && k.live == live;
  for (size_t i = 0; same && i < live.size(); ++i)
    same = k.sortingOrder[i] == live[i]->sortingOrder;
  if (same) return k;
  // Gathered again into the same vectors: a menu that changes its tree often allocates nothing.
  k.built = true;
  k.treeVersion = version;
  k.live = live;
  k.sortingOrder.clear();
  k.roots.clear();
  k.catchers.clear();
  k.groups.clear();
  k.steps.clear();
  for (Canvas* c : live) k.sortingOrder.push_back(c->sortingOrder);
  for (Canvas* c : RootCanvases()) {
    RootCatchers r{c, uint32_t(k.catchers.size()), 0};
    Gather(&c->object(), k);
    r.end = uint32_t(k.catchers.size());
    k.roots.push_back(r);
  }
  return k;
}

bool Catches(const Catchers& k, const Catcher& c, Vec2 p, float scale) {
  const bool catches = (c.image && c.image->enabled() && c.image->raycastTarget) ||
                       (c.button && c.button->enabled());
  if (!catches || !c.hasRect) return false;
  for (uint32_t i = c.groupsBegin; i < c.groupsEnd; ++i)
    if (!k.groups[i]->blocksRaycasts) return false;
  // The rect as RectOf lays it out, from the frame down.
  Rect r{};
  if (c.frame) r = c.frame->Frame();
  for (uint32_t i = c.stepsBegin; i < c.stepsEnd; ++i) {
    const RectStep& step = k.steps[i];
    if (!step.rect) continue;
    Vec2 up{1, 1};
    for (uint32_t j = i; j-- > c.stepsBegin;) {
      up.x *= k.steps[j].object->localScale.x;
      up.y *= k.steps[j].object->localScale.y;
    }
    r = Placed(r, *step.rect, step.object->localScale, up);
  }
  return p.x >= r.x * scale && p.x <= (r.x + r.w) * scale && p.y >= r.y * scale &&
         p.y <= (r.y + r.h) * scale;
}

Hit HitTest(Vec2 p) {
  const Catchers& k = CurrentCatchers();
  // Front to back: the last canvas with an element under the point, its last such element.
  for (size_t i = k.roots.size(); i-- > 0;) {
    const RootCatchers& root = k.roots[i];
    if (!root.canvas->enabled()) continue;
    const float scale = root.canvas->ScaleFactor();
    for (uint32_t j = root.end; j-- > root.begin;) {
      Object* o = k.catchers[j].object;
      if (!Catches(k, k.catchers[j], p, scale)) continue;
      // The button that catches it: the element's own or its nearest parent's.
      for (Object* x = o; x; x = x->parent())
        if (auto* b = Own<Button>(x); b && b->enabled()) return {o, b};
      return {o, nullptr};
    }
  }
  return {};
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
Object* UiInput::ElementAt(Vec2 screen) { return HitTest(screen).element; }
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

Tween AnchorTo(RectTransform* r, Vec2 to, float duration) {
  return World::Get()
      .tweens()
      .To([r] { return r->anchoredPosition; }, [r](Vec2 v) { r->anchoredPosition = v; }, to,
          duration)
      .LiveWith(r->LifetimeToken());
}

}  // namespace sw
