/*
 * Holds one pending message and paints it as a band with text on top. Say replaces the message and
 * restarts the countdown; each Draw that has text to show uses up one frame, even if the font or
 * the screen size is then missing.
 */
#include "platform/builtin/notice.h"

#include <algorithm>

#include "platform/render/font.h"
#include "platform/scene/localization.h"
#include "platform/scene/resources.h"
#include "platform/time/trace.h"

namespace sw {

void Notice::Say(const std::string& key, const std::string& fallback, int frames) {
  key_ = key;
  fallback_ = fallback;
  framesLeft_ = std::max(frames, 1);
  Trace::Emit("notice", {{"key", key}});
}

std::string Notice::text() { return Localization::Get(key_).value_or(fallback_); }

void Notice::Draw(DrawList& out) {
  const std::string line = text();
  if (framesLeft_ <= 0 || line.empty()) return;
  --framesLeft_;
  const std::shared_ptr<Font> font = Resources::LoadFont("Fonts/seaward");
  const float w = float(out.screenWidth), h = float(out.screenHeight);
  if (!font || w <= 0 || h <= 0) return;
  // A band across the top, in the picture's own proportions: as wide as the picture, the
  // text a fortieth of its height, at most two lines.
  TextStyle style;
  // A 1080 by 1920 picture gives size 48, margin 28.8 and a text width of 1022.4; heights under
  // 400 keep size 10.
  style.fontSize = std::max(10.0f, h / 40.0f);
  style.wrap = true;
  style.color = {1, 1, 1, 1};
  style.vAlign = VAlign::Top;
  const float margin = style.fontSize * 0.6f, boxW = w - 2 * margin;
  const TextLayout l = font->Layout(line, boxW, style.fontSize * 3, style);
  const float bandH = l.height + 2 * margin;
  DrawQuad band;
  band.color = {0.05f, 0.1f, 0.2f, 0.85f};
  band.v[0] = {0, 0, 0, 0};
  band.v[1] = {w, 0, 1, 0};
  band.v[2] = {w, bandH, 1, 1};
  band.v[3] = {0, bandH, 0, 1};
  // Pushed before the glyphs, since later quads cover earlier ones.
  out.quads.push_back(band);
  for (const GlyphQuad& g : l.glyphs) {
    DrawQuad q;
    q.texture = l.atlas;
    q.color = style.color;
    // Glyph boxes are relative to the text box, whose corner sits one margin in from the top left.
    const float x0 = margin + g.dst.x, y0 = margin + g.dst.y;
    const float x1 = x0 + g.dst.w, y1 = y0 + g.dst.h;
    q.v[0] = {x0, y0, g.uv.x, g.uv.y};
    q.v[1] = {x1, y0, g.uv.x + g.uv.w, g.uv.y};
    q.v[2] = {x1, y1, g.uv.x + g.uv.w, g.uv.y + g.uv.h};
    q.v[3] = {x0, y1, g.uv.x, g.uv.y + g.uv.h};
    out.quads.push_back(q);
  }
}

}  // namespace sw
