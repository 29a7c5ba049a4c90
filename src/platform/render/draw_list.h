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
};

struct DrawList {
  int screenWidth = 0, screenHeight = 0;
  Color clear{0, 0, 0, 1};
  std::vector<DrawQuad> quads;
  void Clear() { quads.clear(); }
};

}  // namespace sw
