// What the engine hands to a backend each frame: textured quads in screen pixels, already
// sorted back to front (world sprites by layer and order, then the interface layer).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/texture.h"

namespace sw {

class LabelBakes;

struct DrawVertex {
  float x, y;  // screen pixels, origin top-left, y down
  float u, v;  // texture coordinates in [0, 1]
};

struct DrawQuad {
  const Texture* texture = nullptr;  // null: a solid quad of `color`
  DrawVertex v[4];                   // top-left, top-right, bottom-right, bottom-left
  Color color;                       // multiplies the texture, straight alpha
  bool axisAligned = true;           // no rotation: backends may take a faster path
  bool opaque = false;               // covers what is below it wholly: drawn without blending
};

struct DrawList {
  int screenWidth = 0, screenHeight = 0;
  Color clear{0, 0, 0, 1};
  // The rows of the screen the clear colour must fill, [first, second) from the top: those that
  // no opaque quad covers from edge to edge. Empty with clearAll set: the whole screen.
  std::vector<std::pair<int, int>> clearRows;
  bool clearAll = true;
  std::vector<DrawQuad> quads;
  // The labels painted for the pictures this list has held (label_bake.h), kept from one
  // picture to the next: the quads of the labels point into it.
  std::shared_ptr<LabelBakes> labels;
  void Clear() {
    quads.clear();
    clearRows.clear();
    clearAll = true;
  }
};

// What opaque quads hide, left out: every quad is cut to the part of its texture with ink (its
// clear margins), every quad wholly beneath full-width opaque bands drawn after it is dropped,
// the clear is kept to the rows no band covers, and quads opaque all over are marked `opaque`
// (drawn without blending). What shows on screen is the same.
void HideCovered(DrawList& list);

// What drawing a list costs a backend, whatever it draws with: the pixels written per screen
// pixel (the clear's fill and every quad's part on screen), the share of those written blended,
// the quads drawn and how often the texture changes from one quad to the next.
struct DrawStats {
  double overdraw = 0;
  double blendedShare = 0;
  int quads = 0;
  int textureSwitches = 0;
};
DrawStats MeasureDrawList(const DrawList& list);

}  // namespace sw
