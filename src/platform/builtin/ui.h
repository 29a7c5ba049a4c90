// The interface layer: canvases drawn over the world, rect layout with anchors, images, text
// labels, buttons and canvas groups. Canvas units: origin bottom-left, y up; a canvas is
// `referenceHeight` units tall on a 9:16 screen or a wider one, and `referenceHeight` × 9/16
// units wide on a narrower one (a tall phone: then taller than `referenceHeight`), so layouts
// scale with the window and anchors carry their parts to the edges.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/base/statics.h"
#include "platform/objects/component.h"
#include "platform/objects/live_set.h"
#include "platform/render/font.h"
#include "platform/render/texture.h"
#include "platform/scene/schema.h"

namespace sw {

class Canvas : public Component {
 public:
  float referenceHeight = 1920;  // 0: one unit per screen pixel
  int sortingOrder = 0;
  template <class S>
  static void Describe(S& s) {
    s.field("referenceHeight", &Canvas::referenceHeight)
        .field("sortingOrder", &Canvas::sortingOrder);
  }
  float ScaleFactor() const;  // screen pixels per canvas unit
  Vec2 Size() const;          // canvas units
  // Where the canvas lies on the screen, in canvas units from the bottom-left corner: the
  // screen less its insets (Screen::insets), all of it on the desktop.
  Rect Frame() const;
  void OnEnable() override { live.Add(this); }
  void OnDisable() override { live.Remove(this); }
  static inline LiveSet<Canvas> live;
  size_t liveSlot = LiveSet<Canvas>::kNone;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  template <class S>
  static void Describe(S& s) {
    s.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
  }
  // The rect in its canvas's units (before scale), and the canvas it belongs to.
  Rect CanvasRect() const;
  Canvas* canvas() const;
};

class Image final : public Component {
 public:
  std::shared_ptr<Sprite> sprite;  // none: a solid rectangle of `color`
  Color color;
  bool raycastTarget = true;
  bool preserveAspect = false;
  template <class S>
  static void Describe(S& s) {
    s.field("sprite", &Image::sprite)
        .field("color", &Image::color)
        .field("raycastTarget", &Image::raycastTarget)
        .field("preserveAspect", &Image::preserveAspect);
  }
};

class Text : public Component {
 public:
  std::string text;
  std::shared_ptr<Font> font;  // none: the game's default font
  float fontSize = 48;
  bool autoSize = false;
  float minSize = 10, maxSize = 72;
  bool upperCase = false;
  bool wrap = false;
  int hAlign = 1;  // 0 left, 1 centre, 2 right
  int vAlign = 1;  // 0 top, 1 middle, 2 bottom
  Color color;
  Vec2 worldSize{3, 1};      // box of a label in the world (no canvas), world units
  int layer = 0, order = 0;  // sorting of a label in the world
  // A dark copy of the glyphs drawn under them keeps a light label readable over light art
  // (a white cloud behind a white number). Transparent: none. The offset is in canvas units
  // (world units for a label in the world), y up; a spread above 0 draws the copy eight more
  // times around the offset at that radius, which reads as a soft outline with a shadow.
  Color shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{0, 0};
  float shadowSpread = 0;
  template <class S>
  static void Describe(S& s) {
    s.field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("autoSize", &Text::autoSize)
        .field("minSize", &Text::minSize)
        .field("maxSize", &Text::maxSize)
        .field("upperCase", &Text::upperCase)
        .field("wrap", &Text::wrap)
        .field("hAlign", &Text::hAlign)
        .field("vAlign", &Text::vAlign)
        .field("color", &Text::color)
        .field("worldSize", &Text::worldSize)
        .field("layer", &Text::layer)
        .field("order", &Text::order)
        .field("shadowColor", &Text::shadowColor)
        .field("shadowOffset", &Text::shadowOffset)
        .field("shadowSpread", &Text::shadowSpread);
  }
  // Where the shadow copies go relative to the glyphs (none when the shadow is transparent).
  std::vector<Vec2> ShadowOffsets() const;
  Font* ResolvedFont() const;
  // Lays the text out now and returns the size auto-size chose (the font size otherwise).
  float ForceLayout();
  TextStyle Style() const;
  Vec2 BoxSize() const;
  // The text laid out in a box of w x h: kept until the text, the box, the style or the font's
  // atlas changes, so a label that stays the same is laid out once.
  const TextLayout& LayoutIn(Font& f, float w, float h);
  void OnEnable() override { live.Add(this); }
  void OnDisable() override { live.Remove(this); }
  static inline LiveSet<Text> live;  // the draw list's labels in the world
  size_t liveSlot = LiveSet<Text>::kNone;

 private:
  struct LayoutKey {
    std::string text;
    const Font* font = nullptr;
    uint64_t epoch = 0;
    float w = -1, h = -1, fontSize = 0, minSize = 0, maxSize = 0;
    bool autoSize = false, upperCase = false, wrap = false;
    int hAlign = 0, vAlign = 0;
    bool operator==(const LayoutKey&) const = default;
  };
  LayoutKey laidOutFor_;
  TextLayout layout_;
};

class Button final : public Component {
 public:
  Event onClick;
  bool interactable = true;
  template <class S>
  static void Describe(S& s) {
    s.field("onClick", &Button::onClick).field("interactable", &Button::interactable);
  }
  void Click();  // as a press and release on it
  // Raised on every click of every button, before its own handlers (the game's click sound).
  SW_STATIC(Tracker, onAnyClick);
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  template <class S>
  static void Describe(S& s) {
    s.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  }
};

// Pointer routing over the interface: "is the pointer over an element", and button clicks.
// The element under a point is the topmost that catches the pointer: an active object of a root
// canvas's tree with a RectTransform, an enabled Image that is a raycast target or an enabled
// Button, no canvas group above it that lets rays through, and the point inside its rect; the
// last such in the walk of the root canvases in drawing order, each tree depth first.
class UiInput {
 public:
  static void Process();                 // once per frame, after the input snapshot
  static Button* ButtonAt(Vec2 screen);  // the element's button, or its nearest parent's
  static Object* ElementAt(Vec2 screen);
  static bool OverElement(Vec2 screen);
};

// Active canvases that are not inside another canvas, in drawing order (sortingOrder, then
// creation).
std::vector<Canvas*> RootCanvases();

class Tween;
Tween AnchorTo(RectTransform* r, Vec2 to, float duration);

}  // namespace sw
