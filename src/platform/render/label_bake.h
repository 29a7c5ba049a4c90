// A label and its shadow painted once into a picture of their own, so that the frame draws one
// quad a label instead of one a glyph for the letters and again for every copy of the shadow.
// The picture is made again only when what it shows changes, and forgotten once unused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/font.h"
#include "platform/render/texture.h"

namespace sw {

// Everything that decides a label's pixels. Sizes and offsets are layout units (canvas units for
// the interface, world units in the world); the shadow offsets are y up, in the order they are
// painted, beneath the letters.
struct LabelLook {
  std::string text;
  TextStyle style;  // its colour is the letters' (the alpha is left to the quad)
  float boxW = 0, boxH = 0;
  float pixelsX = 1, pixelsY = 1;  // pixels per layout unit the picture is painted at
  Color shadow{0, 0, 0, 0};        // the shadow's alpha is relative to the letters'
  std::vector<Vec2> shadowOffsets;
};

// A painted label: its picture (null when there is nothing to draw) and where it goes, in layout
// units from the top-left of the label's box, y down.
struct BakedLabel {
  const Texture* texture = nullptr;
  Rect rect;
};

// Paints `look` laid out by `font` into a picture (straight alpha, the shadow copies composited
// beneath the letters exactly as drawing them one over another would). Its pixel (0, 0) is at
// `rect`'s top-left. Null when the text draws nothing or would be absurdly large.
std::shared_ptr<Texture> BakeLabel(Font& font, const LabelLook& look, Rect* rect);

// The painted labels of the frames drawn, one for each label (`owner`) on screen. A label whose
// look is unchanged keeps its picture; one whose look changed is painted again into the same
// texture, so that a backend updates its copy instead of gathering a new one each time.
class LabelBakes {
 public:
  // While only the scale at which a label is drawn keeps changing (a window popping in), its
  // picture is kept and drawn scaled: `settled` false. Once the scale holds, it is painted at it.
  BakedLabel Get(const void* owner, Font& font, const LabelLook& look);
  // Once a picture: labels not drawn for kForgetAfter pictures give their picture back.
  void EndPicture();
  size_t size() const { return entries_.size(); }
  static constexpr uint64_t kForgetAfter = 120;

 private:
  struct Entry {
    std::string key;       // the look the picture shows, scale included
    std::string unscaled;  // the same without the scale
    float pixelsX = 0, pixelsY = 0, lastPixelsX = 0, lastPixelsY = 0;
    std::shared_ptr<Texture> texture;
    Rect rect;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<const void*, Entry> entries_;
  uint64_t picture_ = 0;
};

}  // namespace sw
