#include "platform/backends/sdl_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sw {

namespace {

Uint8 ToByte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c) { return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool IsWhite(Color c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f && c.a >= 0.999f; }

bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// "Axis aligned" is a promise from the engine; the fast path also needs the corners and the
// texture coordinates to form an upright rectangle, so check rather than draw something wrong.
bool IsUprightRect(const DrawQuad& q) {
  const DrawVertex* v = q.v;
  return Near(v[0].y, v[1].y) && Near(v[1].x, v[2].x) && Near(v[2].y, v[3].y) &&
         Near(v[3].x, v[0].x) && Near(v[0].v, v[1].v) && Near(v[1].u, v[2].u) &&
         Near(v[2].v, v[3].v) && Near(v[3].u, v[0].u) && v[2].x >= v[0].x && v[2].y >= v[0].y;
}

// A texel-exact source rectangle, or false when the uv fall between texels (then the geometry
// path samples them properly).
bool TexelRect(const DrawQuad& q, int texW, int texH, SDL_Rect* src, int* flip) {
  float u0 = q.v[0].u * texW, u1 = q.v[2].u * texW;
  float v0 = q.v[0].v * texH, v1 = q.v[2].v * texH;
  *flip = SDL_FLIP_NONE;
  if (u1 < u0) {
    std::swap(u0, u1);
    *flip |= SDL_FLIP_HORIZONTAL;
  }
  if (v1 < v0) {
    std::swap(v0, v1);
    *flip |= SDL_FLIP_VERTICAL;
  }
  for (float f : {u0, u1, v0, v1}) {
    if (std::fabs(f - std::round(f)) > 0.01f) return false;
  }
  src->x = static_cast<int>(std::lround(u0));
  src->y = static_cast<int>(std::lround(v0));
  src->w = static_cast<int>(std::lround(u1)) - src->x;
  src->h = static_cast<int>(std::lround(v1)) - src->y;
  return src->x >= 0 && src->y >= 0 && src->w > 0 && src->h > 0 && src->x + src->w <= texW &&
         src->y + src->h <= texH;
}

}  // namespace

SDL_Rect FitViewport(int windowW, int windowH, int aspectW, int aspectH) {
  if (windowW <= 0 || windowH <= 0) return SDL_Rect{0, 0, 0, 0};
  if (aspectW <= 0 || aspectH <= 0) return SDL_Rect{0, 0, windowW, windowH};
  const int64_t ww = windowW, wh = windowH, aw = aspectW, ah = aspectH;
  int64_t w, h;
  if (ww * ah > wh * aw) {  // wider than the picture: bars left and right
    h = wh;
    w = std::min(ww, (wh * aw * 2 + ah) / (2 * ah));
  } else {  // taller: bars above and below
    w = ww;
    h = std::min(wh, (ww * ah * 2 + aw) / (2 * aw));
  }
  w = std::max<int64_t>(w, 1);
  h = std::max<int64_t>(h, 1);
  return SDL_Rect{static_cast<int>((ww - w) / 2), static_cast<int>((wh - h) / 2),
                  static_cast<int>(w), static_cast<int>(h)};
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRenderer::~SdlRenderer() {
  for (auto& [id, c] : cache_) {
    if (c.texture) SDL_DestroyTexture(c.texture);
  }
}

SDL_Texture* SdlRenderer::Upload(const Texture& tex) {
  if (tex.width <= 0 || tex.height <= 0) return nullptr;
  auto found = cache_.find(tex.id);
  if (found != cache_.end() && found->second.version == tex.version &&
      found->second.width == tex.width && found->second.height == tex.height) {
    found->second.lastUsed = frame_;
    return found->second.texture;
  }
  // A picture from a file is decoded for its first upload and given back after it: the
  // renderer's copy is the one drawn.
  if (!tex.Need()) return nullptr;
  struct GiveBack {
    const Texture& t;
    ~GiveBack() { t.Release(); }
  } giveBack{tex};
  if (found != cache_.end()) {
    Cached& c = found->second;
    c.lastUsed = frame_;
    if (c.width == tex.width && c.height == tex.height) {
      if (c.version != tex.version) {
        SDL_UpdateTexture(c.texture, nullptr, tex.rgba.data(), tex.width * 4);
        c.version = tex.version;
      }
      return c.texture;
    }
    // Resized (the font atlas grows): a new texture of the new size.
    SDL_DestroyTexture(c.texture);
    cache_.erase(found);
  }
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     tex.width, tex.height);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  SDL_UpdateTexture(t, nullptr, tex.rgba.data(), tex.width * 4);
  cache_[tex.id] = Cached{t, tex.version, tex.width, tex.height, frame_};
  return t;
}

void SdlRenderer::Evict() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
      SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

void SdlRenderer::Draw(const DrawList& list, SDL_Rect vp) {
  ++frame_;
  SDL_RenderSetViewport(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (vp.w <= 0 || vp.h <= 0 || list.screenWidth <= 0 || list.screenHeight <= 0) {
    Evict();
    return;
  }
  const SDL_Color clear = ToSdl(list.clear);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  if (list.clearAll) {
    SDL_RenderFillRect(renderer_, &vp);
  } else {
    // Only the rows no opaque layer covers (HideCovered), widened to whole output rows.
    const double ky = double(vp.h) / list.screenHeight;
    for (const auto& [first, last] : list.clearRows) {
      const int y0 = vp.y + int(std::floor(first * ky)), y1 = vp.y + int(std::ceil(last * ky));
      const SDL_Rect band{vp.x, y0, vp.w, y1 - y0};
      if (band.h > 0) SDL_RenderFillRect(renderer_, &band);
    }
  }
  // Quads hanging over the picture's edge must not paint the black bars.
  SDL_RenderSetClipRect(renderer_, &vp);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  const float sw = static_cast<float>(list.screenWidth), sh = static_cast<float>(list.screenHeight);
  const float sx = vp.w / sw, sy = vp.h / sh;
  for (const DrawQuad& q : list.quads) {
    if (q.color.a <= 0) continue;
    float minX = q.v[0].x, maxX = minX, minY = q.v[0].y, maxY = minY;
    for (const DrawVertex& v : q.v) {
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    if (maxX <= 0 || maxY <= 0 || minX >= sw || minY >= sh) continue;

    SDL_Texture* tex = nullptr;
    if (q.texture) {
      tex = Upload(*q.texture);
      if (!tex) continue;
      // What covers all beneath it is copied, not blended: the same pixels, far less work.
      Cached& c = cache_[q.texture->id];
      if (c.opaque != q.opaque) {
        SDL_SetTextureBlendMode(tex, q.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        c.opaque = q.opaque;
      }
    }
    const SDL_Color col = ToSdl(q.color);
    const bool upright = q.axisAligned && IsUprightRect(q);
    if (upright) {
      const SDL_FRect dst{vp.x + q.v[0].x * sx, vp.y + q.v[0].y * sy, (q.v[2].x - q.v[0].x) * sx,
                          (q.v[2].y - q.v[0].y) * sy};
      if (!tex) {
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        SDL_RenderFillRectF(renderer_, &dst);
        continue;
      }
      SDL_Rect src;
      int flip;
      if (IsWhite(q.color) && TexelRect(q, q.texture->width, q.texture->height, &src, &flip)) {
        // A tinted geometry draw of the same texture (a coloured label on the glyph atlas) may
        // have left a colour modulation on it that a plain copy would still apply.
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
        continue;
      }
    }
    SDL_Vertex verts[4];
    for (int i = 0; i < 4; ++i) {
      verts[i].position = SDL_FPoint{vp.x + q.v[i].x * sx, vp.y + q.v[i].y * sy};
      verts[i].color = col;
      verts[i].tex_coord = SDL_FPoint{q.v[i].u, q.v[i].v};
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, tex, verts, 4, kIndices, 6);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  Evict();
}

bool RenderToPixels(const DrawList& list, std::vector<uint8_t>* rgba, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const int w = list.screenWidth, h = list.screenHeight;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    return fail("cannot render a " + std::to_string(w) + "x" + std::to_string(h) + " picture");
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return fail(std::string("SDL_CreateRGBSurfaceWithFormat: ") + SDL_GetError());
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    SDL_FreeSurface(surface);
    return fail(std::string("SDL_CreateSoftwareRenderer: ") + SDL_GetError());
  }
  bool ok;
  {
    SdlRenderer drawer(renderer);
    drawer.Draw(list, SDL_Rect{0, 0, w, h});
    rgba->assign(static_cast<size_t>(w) * h * 4, 0);
    ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba->data(), w * 4) == 0;
  }
  if (!ok) fail(std::string("SDL_RenderReadPixels: ") + SDL_GetError());
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return ok;
}

bool RenderToPng(const DrawList& list, const std::string& path, std::string* error) {
  std::vector<uint8_t> rgba;
  if (!RenderToPixels(list, &rgba, error)) return false;
  if (!WritePng(path, list.screenWidth, list.screenHeight, rgba.data())) {
    if (error) *error = path + ": cannot write PNG";
    return false;
  }
  return true;
}

}  // namespace sw
