#include "platform/render/label_bake.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sw {

namespace {

// Larger than any label a screen shows: a box or a scale this large is a mistake, not a label.
constexpr int kMaxSide = 4096;

uint8_t ToByte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

// The atlas's coverage at texel coordinates (x, y), bilinear, transparent outside.
float Coverage(const Texture& atlas, float x, float y) {
  x -= 0.5f;
  y -= 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const int x0 = int(fx), y0 = int(fy);
  const float ax = x - fx, ay = y - fy;
  auto at = [&](int tx, int ty) -> float {
    if (tx < 0 || ty < 0 || tx >= atlas.width || ty >= atlas.height) return 0;
    return atlas.rgba[(size_t(ty) * size_t(atlas.width) + size_t(tx)) * 4 + 3] * (1.0f / 255.0f);
  };
  const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * ax;
  const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * ax;
  return top + (bottom - top) * ay;
}

void Append(std::string& key, const void* p, size_t n) {
  key.append(static_cast<const char*>(p), n);
}
void Append(std::string& key, float v) { Append(key, &v, sizeof v); }

// What decides the picture apart from the scale it is painted at.
std::string LookKey(const Font& font, const LabelLook& l) {
  std::string key = l.text;
  key.push_back('\0');
  const Font* f = &font;
  Append(key, &f, sizeof f);
  const TextStyle& s = l.style;
  for (float v : {s.fontSize, s.minSize, s.maxSize, s.color.r, s.color.g, s.color.b, l.boxW, l.boxH,
                  l.shadow.r, l.shadow.g, l.shadow.b, l.shadow.a})
    Append(key, v);
  const char flags[5] = {char(s.autoSize), char(s.upperCase), char(s.wrap), char(s.hAlign),
                         char(s.vAlign)};
  Append(key, flags, sizeof flags);
  for (Vec2 o : l.shadowOffsets) {
    Append(key, o.x);
    Append(key, o.y);
  }
  return key;
}

}  // namespace

std::shared_ptr<Texture> BakeLabel(Font& font, const LabelLook& look, Rect* rect) {
  TextStyle style = look.style;
  const TextLayout l = font.Layout(look.text, look.boxW, look.boxH, style);
  const float sx = look.pixelsX, sy = look.pixelsY;
  if (!l.atlas || l.glyphs.empty() || !(sx > 0) || !(sy > 0) || !std::isfinite(sx) ||
      !std::isfinite(sy))
    return nullptr;
  const Texture& atlas = *l.atlas;
  if (atlas.rgba.size() < size_t(atlas.width) * size_t(atlas.height) * 4) return nullptr;

  // The letters' extent, then grown by the farthest shadow copy each way (y down here).
  float gx0 = 1e30f, gy0 = 1e30f, gx1 = -1e30f, gy1 = -1e30f;
  for (const GlyphQuad& g : l.glyphs) {
    gx0 = std::min(gx0, g.dst.x), gx1 = std::max(gx1, g.dst.x + g.dst.w);
    gy0 = std::min(gy0, g.dst.y), gy1 = std::max(gy1, g.dst.y + g.dst.h);
  }
  const bool shadowed = look.shadow.a > 0 && !look.shadowOffsets.empty();
  float ox0 = 0, ox1 = 0, oy0 = 0, oy1 = 0;
  if (shadowed)
    for (Vec2 o : look.shadowOffsets) {
      ox0 = std::min(ox0, o.x), ox1 = std::max(ox1, o.x);
      oy0 = std::min(oy0, -o.y), oy1 = std::max(oy1, -o.y);
    }
  // Whole pixels, with one to spare each side for the filtered edge.
  const double px0 = std::floor(double(gx0 + ox0) * sx) - 1,
               px1 = std::ceil(double(gx1 + ox1) * sx) + 1;
  const double py0 = std::floor(double(gy0 + oy0) * sy) - 1,
               py1 = std::ceil(double(gy1 + oy1) * sy) + 1;
  if (!(px1 - px0 <= kMaxSide) || !(py1 - py0 <= kMaxSide)) return nullptr;
  const int w = int(px1 - px0), h = int(py1 - py0);
  const size_t n = size_t(w) * size_t(h);

  // The letters' coverage: each glyph sampled from the atlas (several samples a pixel where the
  // atlas is finer than the picture), glyphs that overlap laid over one another.
  std::vector<float> mask(n, 0.0f);
  for (const GlyphQuad& g : l.glyphs) {
    if (g.dst.w <= 0 || g.dst.h <= 0) continue;
    const float texelsX = g.uv.w * float(atlas.width), texelsY = g.uv.h * float(atlas.height);
    const float perPixelX = texelsX / (g.dst.w * sx), perPixelY = texelsY / (g.dst.h * sy);
    const int kx = std::clamp(int(std::ceil(perPixelX - 0.25f)), 1, 4);
    const int ky = std::clamp(int(std::ceil(perPixelY - 0.25f)), 1, 4);
    const int x0 = std::max(0, int(std::floor(g.dst.x * sx - px0)));
    const int x1 = std::min(w, int(std::ceil((g.dst.x + g.dst.w) * sx - px0)));
    const int y0 = std::max(0, int(std::floor(g.dst.y * sy - py0)));
    const int y1 = std::min(h, int(std::ceil((g.dst.y + g.dst.h) * sy - py0)));
    const float u0 = g.uv.x * float(atlas.width), v0 = g.uv.y * float(atlas.height);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        float sum = 0;
        for (int j = 0; j < ky; ++j) {
          // The sample's place in the glyph's own box, 0 to 1; outside it the cell is empty.
          const float ly = (float(py0 + y) + (float(j) + 0.5f) / float(ky)) / sy;
          const float fy = (ly - g.dst.y) / g.dst.h;
          if (fy < 0 || fy > 1) continue;
          for (int i = 0; i < kx; ++i) {
            const float lx = (float(px0 + x) + (float(i) + 0.5f) / float(kx)) / sx;
            const float fx = (lx - g.dst.x) / g.dst.w;
            if (fx < 0 || fx > 1) continue;
            sum += Coverage(atlas, u0 + fx * texelsX, v0 + fy * texelsY);
          }
        }
        // Averaged down, a thin stroke turns grey; its ink is lifted a little, as small type
        // is, so that it stays as bright as a sharp sample of it would be.
        float c = sum / float(kx * ky);
        if (kx * ky > 1) c = 1 - std::pow(1 - c, 1.5f);
        float& m = mask[size_t(y) * size_t(w) + size_t(x)];
        m = c + m * (1 - c);
      }
    }
  }

  // The copies of the shadow in their order, then the letters, each laid over what is there:
  // premultiplied colour and coverage, as a blending backend would have drawn them.
  std::vector<float> pre(n * 3, 0.0f), alpha(n, 0.0f);
  auto layer = [&](Color c, float a, float dx, float dy) {
    // The mask moved by (dx, dy) pixels: the same four neighbours and weights for every pixel.
    const float fx = std::floor(dx), fy = std::floor(dy);
    const int ix = int(fx), iy = int(fy);
    const float ax = dx - fx, ay = dy - fy;
    const float w00 = (1 - ax) * (1 - ay), w10 = ax * (1 - ay), w01 = (1 - ax) * ay, w11 = ax * ay;
    auto m = [&](int x, int y) {
      return x < 0 || y < 0 || x >= w || y >= h ? 0.0f : mask[size_t(y) * size_t(w) + size_t(x)];
    };
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The pixel at x shows the mask at x - dx: between x - ix - 1 and x - ix.
        const int sx0 = x - ix - 1, sy0 = y - iy - 1;
        const float cov = ax == 0 && ay == 0 ? m(x - ix, y - iy)
                                             : m(sx0 + 1, sy0 + 1) * w00 + m(sx0, sy0 + 1) * w10 +
                                                   m(sx0 + 1, sy0) * w01 + m(sx0, sy0) * w11;
        const float s = a * cov;
        if (s <= 0) continue;
        const size_t k = size_t(y) * size_t(w) + size_t(x);
        pre[k * 3 + 0] = c.r * s + pre[k * 3 + 0] * (1 - s);
        pre[k * 3 + 1] = c.g * s + pre[k * 3 + 1] * (1 - s);
        pre[k * 3 + 2] = c.b * s + pre[k * 3 + 2] * (1 - s);
        alpha[k] = s + alpha[k] * (1 - s);
      }
    }
  };
  if (shadowed)
    for (Vec2 o : look.shadowOffsets) layer(look.shadow, look.shadow.a, o.x * sx, -o.y * sy);
  layer(style.color, 1, 0, 0);

  auto tex = std::make_shared<Texture>(w, h);
  tex->name = "label";
  for (size_t k = 0; k < n; ++k) {
    uint8_t* p = &tex->rgba[k * 4];
    const float a = alpha[k];
    if (a <= 0) continue;
    p[0] = ToByte(pre[k * 3 + 0] / a);
    p[1] = ToByte(pre[k * 3 + 1] / a);
    p[2] = ToByte(pre[k * 3 + 2] / a);
    p[3] = ToByte(a);
  }
  tex->version = 1;
  // A label's picture always has a clear rim: nothing of it hides what is beneath.
  tex->opaqueFirst = 0;
  tex->opaqueLast = -1;
  tex->opaqueKnown = true;
  *rect = Rect{float(px0 / sx), float(py0 / sy), float(w / double(sx)), float(h / double(sy))};
  return tex;
}

BakedLabel LabelBakes::Get(const void* owner, Font& font, const LabelLook& look) {
  const std::string unscaled = LookKey(font, look);
  std::string key = unscaled;
  Append(key, look.pixelsX);
  Append(key, look.pixelsY);
  Entry& e = entries_[owner];
  const bool sameLook = e.texture && e.unscaled == unscaled;
  const bool scaleMoving = look.pixelsX != e.lastPixelsX || look.pixelsY != e.lastPixelsY;
  e.lastPixelsX = look.pixelsX;
  e.lastPixelsY = look.pixelsY;
  e.lastUsed = picture_;
  if (e.key == key || (sameLook && scaleMoving)) return {e.texture.get(), e.rect};
  Rect rect;
  std::shared_ptr<Texture> baked = BakeLabel(font, look, &rect);
  e.key = std::move(key);
  e.unscaled = unscaled;
  e.pixelsX = look.pixelsX;
  e.pixelsY = look.pixelsY;
  e.rect = rect;
  if (!baked) {
    e.texture.reset();
    return {};
  }
  if (e.texture) {
    // The same texture, its pixels replaced: a backend sees a new version of what it holds.
    e.texture->width = baked->width;
    e.texture->height = baked->height;
    e.texture->rgba.swap(baked->rgba);
    e.texture->Apply();
    e.texture->opaqueFirst = 0;
    e.texture->opaqueLast = -1;
    e.texture->opaqueKnown = true;
  } else {
    e.texture = std::move(baked);
  }
  return {e.texture.get(), e.rect};
}

void LabelBakes::EndPicture() {
  ++picture_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (picture_ - it->second.lastUsed > kForgetAfter)
      it = entries_.erase(it);
    else
      ++it;
  }
}

}  // namespace sw
