// Fonts and text layout: glyphs rasterised once into an atlas texture, laid out with the
// rich-text <size=N> tag, auto-size and upper case that the game's labels use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/draw_list.h"
#include "platform/render/texture.h"

namespace sw {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  float fontSize = 36;  // layout units (canvas pixels for interface text, world units in the world)
  bool autoSize = false;  // shrink (or grow) between minSize and maxSize so the text fits the box
  float minSize = 10, maxSize = 72;
  bool upperCase = false;
  bool wrap = false;  // wrap at the box width (otherwise one line per '\n')
  HAlign hAlign = HAlign::Center;
  VAlign vAlign = VAlign::Middle;
  Color color;
};

// One laid-out glyph quad in layout units, box origin at its top-left, y down.
struct GlyphQuad {
  Rect dst;  // layout units
  Rect uv;   // atlas texture coordinates [0, 1]
};

struct TextLayout {
  float chosenSize = 0;         // the font size actually used (after auto-size)
  float width = 0, height = 0;  // extent of the laid-out text, layout units
  std::vector<GlyphQuad> glyphs;
  const Texture* atlas = nullptr;
  uint64_t atlasEpoch = 0;  // Font::atlasEpoch() when this layout was made
};

class Font {
 public:
  virtual ~Font() = default;
  // Loads a TrueType/OpenType file (a .ttc collection's first face). Null with `error` on failure.
  static std::shared_ptr<Font> LoadFile(const std::string& path, std::string* error);
  // Lays out `text` (UTF-8, may contain <size=N>…</size> tags) inside a box of `boxW` × `boxH`.
  virtual TextLayout Layout(const std::string& text, float boxW, float boxH,
                            const TextStyle& style) = 0;
  virtual std::string name() const = 0;
  // Changes when the atlas is enlarged or rebuilt, which moves glyphs inside it: a kept
  // TextLayout whose atlasEpoch differs has stale uv and must be laid out again.
  virtual uint64_t atlasEpoch() const { return 0; }
};

// Removes rich-text tags, for logs and dumps.
std::string StripRichText(const std::string& text);

}  // namespace sw
