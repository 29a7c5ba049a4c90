// What the engine hands to a backend each frame: textured quads in screen pixels, already
// sorted back to front (world sprites by layer and order, then the interface layer).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/texture.h"

namespace sw {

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
  bool clearCovered = false;  // the quads cover the whole screen opaquely: no clear needed
  std::vector<DrawQuad> quads;
  void Clear() {
    quads.clear();
    clearCovered = false;
  }
};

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
