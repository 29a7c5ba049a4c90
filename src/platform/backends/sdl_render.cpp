#include "platform/backends/sdl_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sw {

namespace {

// Adding 0.5 rounds to the nearest step: 0.5 becomes 128, and 1 stays 255.
Uint8 ToByte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); }

SDL_Color ToSdl(Color c) { return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// "Axis aligned" is a promise from the engine; the fast path also needs the corners and the
// texture coordinates to form an upright rectangle, so check rather than draw something wrong.
bool IsUprightRect(const DrawQuad& q) {
  // Corners are expected to run top left, top right, bottom right, bottom left. Positions must not
  // be mirrored, but texture coordinates may be; TexelRect turns that into a flip.
  const DrawVertex* v = q.v;
  return Near(v[0].y, v[1].y) && Near(v[1].x, v[2].x) && Near(v[2].y, v[3].y) &&
         Near(v[3].x, v[0].x) && Near(v[0].v, v[1].v) && Near(v[1].u, v[2].u) &&
         Near(v[2].v, v[3].v) && Near(v[3].u, v[0].u) && v[2].x >= v[0].x && v[2].y >= v[0].y;
}

// A texel-exact source rectangle, or false when the uv fall between texels (then the geometry
// path samples them properly).
bool TexelRect(const DrawQuad& q, int texW, int texH, SDL_Rect* src, int* flip) {
  // Corners 0 and 2 are opposite, so they span the whole rectangle. On a texture 64 wide, u from
  // 0.25 to 0.5 gives texels 16 to 32, so x = 16 and w = 16.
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
  // The small allowance absorbs float error from dividing by the texture size.
  for (float f : {u0, u1, v0, v1}) {
    if (std::fabs(f - std::round(f)) > 0.01f) return false;
  }
  src->x = static_cast<int>(std::lround(u0));
  src->y = static_cast<int>(std::lround(v0));
  src->w = static_cast<int>(std::lround(u1)) - src->x;
  src->h = static_cast<int>(std::lround(v1)) - src->y;
  // Empty rectangles and coordinates outside the texture are refused as well, which leaves them to
  // the geometry path.
  return src->x >= 0 && src->y >= 0 && src->w > 0 && src->h > 0 && src->x + src->w <= texW &&
         src->y + src->h <= texH;
}

// A quad that shows its texels one to a pixel (a picture copied at the size it is drawn, cut to
// its ink): the source rectangle in whole texels, within half a texel of where its edges fall,
// and where it goes, placed by where the texture's own corner would fall, so that a part of a
// picture lands on the same pixels as the whole would.
bool OneToOne(const DrawQuad& q, int texW, int texH, SDL_Rect vp, float sx, float sy, SDL_Rect* src,
              SDL_Rect* dst, int* flip) {
  const float x0 = vp.x + q.v[0].x * sx, x1 = vp.x + q.v[2].x * sx;
  const float y0 = vp.y + q.v[0].y * sy, y1 = vp.y + q.v[2].y * sy;
  const float ua = q.v[0].u * texW, ub = q.v[2].u * texW;
  const float va = q.v[0].v * texH, vb = q.v[2].v * texH;
  if (std::fabs(std::fabs(ub - ua) - (x1 - x0)) > 0.5f ||
      std::fabs(std::fabs(vb - va) - (y1 - y0)) > 0.5f)
    return false;
  *flip = (ub < ua ? SDL_FLIP_HORIZONTAL : 0) | (vb < va ? SDL_FLIP_VERTICAL : 0);
  // Along one side: the texels [first, first + n) and the pixel the first of them lands on.
  auto side = [](float a, float b, float p0, float p1, int* first, int* n, int* at) {
    const bool mirrored = b < a;
    const float lo = std::min(a, b);
    *first = int(std::lround(lo));
    *n = int(std::lround(p1 - p0));
    // The pixel of texel 0's edge: from the left edge, or from the right one when mirrored.
    *at = mirrored ? int(std::lround(p1 + lo)) - *first - *n : int(std::lround(p0 - lo)) + *first;
  };
  side(ua, ub, x0, x1, &src->x, &src->w, &dst->x);
  side(va, vb, y0, y1, &src->y, &src->h, &dst->y);
  dst->w = src->w;
  dst->h = src->h;
  return src->x >= 0 && src->y >= 0 && src->w > 0 && src->h > 0 && src->x + src->w <= texW &&
         src->y + src->h <= texH;
}

}  // namespace

// The largest centred rectangle of the given aspect. An empty window gives an empty rectangle, for
// which Draw only clears to black; an unusable aspect fills the window.
SDL_Rect FitViewport(int windowW, int windowH, int aspectW, int aspectH) {
  if (windowW <= 0 || windowH <= 0) return SDL_Rect{0, 0, 0, 0};
  if (aspectW <= 0 || aspectH <= 0) return SDL_Rect{0, 0, windowW, windowH};
  // 64 bits, because the products below can overflow an int.
  const int64_t ww = windowW, wh = windowH, aw = aspectW, ah = aspectH;
  int64_t w, h;
  if (ww * ah > wh * aw) {  // wider than the picture: bars left and right
    h = wh;
    // Rounds to the nearest pixel by adding half the divisor. A 1920x1080 window with a 4:3
    // picture gives (8640 + 3) / 6 = 1440, so 240 pixels stay free on each side.
    w = std::min(ww, (wh * aw * 2 + ah) / (2 * ah));
  } else {  // taller: bars above and below
    w = ww;
    h = std::min(wh, (ww * ah * 2 + aw) / (2 * aw));
  }
  // An extreme aspect could round to 0, which would make the picture vanish.
  w = std::max<int64_t>(w, 1);
  h = std::max<int64_t>(h, 1);
  return SDL_Rect{static_cast<int>((ww - w) / 2), static_cast<int>((wh - h) / 2),
                  static_cast<int>(w), static_cast<int>(h)};
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRenderer::~SdlRenderer() {
  for (auto& [id, c] : cache_)
    for (Upload& u : c.uploads)
      if (u.texture) SDL_DestroyTexture(u.texture);
}

size_t SdlRenderer::UploadCount() const {
  size_t n = 0;
  for (const auto& [id, c] : cache_) n += c.uploads.size();
  return n;
}

namespace {
// How far a picture is scaled up for its copy: beyond this (a tiny solid picture stretched over
// the screen) the copy stays at the picture's own size and is stretched when drawn.
constexpr float kMostUpscaled = 2.0f;
constexpr int64_t kMostPixels = int64_t(4096) * 4096;

// The size at which a quad shows its whole texture: its corners' distances over the texture
// coordinates they span. The texture's own size when that says nothing.
std::pair<int, int> DrawnSize(const DrawQuad& q, int texW, int texH, float sx, float sy) {
  const float du = std::fabs(q.v[1].u - q.v[0].u), dv = std::fabs(q.v[3].v - q.v[0].v);
  if (du < 1e-4f || dv < 1e-4f || std::fabs(q.v[3].u - q.v[0].u) > 1e-4f ||
      std::fabs(q.v[1].v - q.v[0].v) > 1e-4f)
    return {texW, texH};
  const float across = std::hypot((q.v[1].x - q.v[0].x) * sx, (q.v[1].y - q.v[0].y) * sy);
  const float down = std::hypot((q.v[3].x - q.v[0].x) * sx, (q.v[3].y - q.v[0].y) * sy);
  const float w = std::round(across / du), h = std::round(down / dv);
  if (!(w >= 1) || !(h >= 1) || w > texW * kMostUpscaled || h > texH * kMostUpscaled ||
      int64_t(w) * int64_t(h) > kMostPixels)
    return {texW, texH};
  return {int(w), int(h)};
}
}  // namespace

SdlRenderer::Upload* SdlRenderer::UploadFor(const Texture& tex, int wantW, int wantH) {
  if (tex.width <= 0 || tex.height <= 0) return nullptr;
  Cached& c = cache_[tex.id];
  const bool large =
      !tex.source.empty() && uint64_t(tex.width) * uint64_t(tex.height) * 4 >= kLargeDecode;
  c.keepFrames = large ? 10 * kEvictAfterFrames : kEvictAfterFrames;
  if (c.wantedFrame != frame_) {
    if (c.wantedFrame + 1 == frame_)
      c.wantedBefore.swap(c.wantedNow);
    else
      c.wantedBefore.clear();
    c.wantedNow.clear();
    c.wantedFrame = frame_;
  }
  const std::pair<int, int> want{wantW, wantH};
  if (std::find(c.wantedNow.begin(), c.wantedNow.end(), want) == c.wantedNow.end())
    c.wantedNow.push_back(want);
  // Copies of pixels that have changed since go, but for one of the size wanted, which is
  // written over.
  for (auto it = c.uploads.begin(); it != c.uploads.end();) {
    if (it->version == tex.version || (it->width == wantW && it->height == wantH)) {
      ++it;
      continue;
    }
    SDL_DestroyTexture(it->texture);
    it = c.uploads.erase(it);
  }
  Upload* reuse = nullptr;
  for (Upload& u : c.uploads)
    if (u.version != tex.version) reuse = &u;
  Upload* best = nullptr;
  for (Upload& u : c.uploads) {
    if (u.version != tex.version) continue;
    if (u.width == wantW && u.height == wantH) {
      u.lastUsed = frame_;
      return &u;
    }
    // Otherwise the nearest in size, a larger one before a smaller.
    auto miss = [&](const Upload& x) {
      const double r = double(x.width) * x.height / (double(wantW) * wantH);
      return r >= 1 ? r : 4 / r;
    };
    if (!best || miss(u) < miss(*best)) best = &u;
  }
  // A size seen for the first time while the picture has a copy is drawn from that copy: it may
  // be a size on the way (a button growing); one that holds gets its own copy.
  const bool held =
      std::find(c.wantedBefore.begin(), c.wantedBefore.end(), want) != c.wantedBefore.end();
  if (best && !held && !reuse) {
    best->lastUsed = frame_;
    return best;
  }
  // A picture from a file is decoded for its upload and let go after it: the renderer's copy,
  // at the size it is drawn, is the one drawn.
  SDL_Texture* made = nullptr;
  const bool given = tex.WithPixelsAt(wantW, wantH, [&](const uint8_t* pixels) {
    if (reuse) {
      SDL_UpdateTexture(reuse->texture, nullptr, pixels, wantW * 4);
      return;
    }
    made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, wantW,
                             wantH);
    if (!made) return;
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    SDL_UpdateTexture(made, nullptr, pixels, wantW * 4);
  });
  if (!given) return best;
  if (reuse) {
    reuse->version = tex.version;
    reuse->lastUsed = frame_;
    return reuse;
  }
  if (!made) return best;
  c.uploads.push_back(Upload{made, wantW, wantH, tex.version, frame_, false});
  return &c.uploads.back();
}

void SdlRenderer::Evict() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    auto& uploads = it->second.uploads;
    for (auto u = uploads.begin(); u != uploads.end();) {
      if (frame_ - u->lastUsed > it->second.keepFrames) {
        SDL_DestroyTexture(u->texture);
        u = uploads.erase(u);
      } else {
        ++u;
      }
    }
    if (uploads.empty() && frame_ - it->second.wantedFrame > it->second.keepFrames)
      it = cache_.erase(it);
    else
      ++it;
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

    Upload* up = nullptr;
    if (q.texture) {
      const auto [w, h] = DrawnSize(q, q.texture->width, q.texture->height, sx, sy);
      up = UploadFor(*q.texture, w, h);
      if (!up) continue;
      // What covers all beneath it is copied, not blended: the same pixels, far less work.
      if (up->opaque != q.opaque) {
        SDL_SetTextureBlendMode(up->texture, q.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        up->opaque = q.opaque;
      }
    }
    const SDL_Color col = ToSdl(q.color);
    const bool upright = q.axisAligned && IsUprightRect(q);
    if (upright) {
      if (!up) {
        const SDL_FRect dst{vp.x + q.v[0].x * sx, vp.y + q.v[0].y * sy, (q.v[2].x - q.v[0].x) * sx,
                            (q.v[2].y - q.v[0].y) * sy};
        SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
        SDL_RenderFillRectF(renderer_, &dst);
        continue;
      }
      SDL_Rect src, dst;
      int flip;
      const bool oneToOne = OneToOne(q, up->width, up->height, vp, sx, sy, &src, &dst, &flip);
      if (oneToOne || TexelRect(q, up->width, up->height, &src, &flip)) {
        // Whole output pixels edge to edge: a copy the size of its source is copied, not scaled.
        if (!oneToOne) {
          const long x0 = std::lround(vp.x + q.v[0].x * sx), x1 = std::lround(vp.x + q.v[2].x * sx);
          const long y0 = std::lround(vp.y + q.v[0].y * sy), y1 = std::lround(vp.y + q.v[2].y * sy);
          dst = SDL_Rect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
        }
        if (dst.w <= 0 || dst.h <= 0) continue;
        SDL_SetTextureColorMod(up->texture, col.r, col.g, col.b);
        SDL_SetTextureAlphaMod(up->texture, col.a);
        SDL_RenderCopyEx(renderer_, up->texture, &src, &dst, 0.0, nullptr,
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
    if (up) {
      // A plain copy may have left a modulation on the texture that the vertices' colour
      // would be multiplied with.
      SDL_SetTextureColorMod(up->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(up->texture, 255);
    }
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, up ? up->texture : nullptr, verts, 4, kIndices, 6);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  Evict();
}

// Fills `rgba` with tightly packed rows of four bytes per pixel. `rgba` must not be null; `error`
// may be.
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
    // The inner scope ends the drawer, and with it its textures, before the renderer is destroyed.
    SdlRenderer drawer(renderer);
    // The viewport equals the list's screen size, so one screen unit is one pixel.
    drawer.Draw(list, SDL_Rect{0, 0, w, h});
    rgba->assign(static_cast<size_t>(w) * h * 4, 0);
    ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba->data(), w * 4) == 0;
  }
  // Reads SDL's error text before the cleanup calls, which could replace it.
  if (!ok) fail(std::string("SDL_RenderReadPixels: ") + SDL_GetError());
  SDL_DestroyRenderer(renderer);
  // Freed last, since the renderer draws into it.
  SDL_FreeSurface(surface);
  return ok;
}

bool RenderToPng(const DrawList& list, const std::string& path, std::string* error) {
  std::vector<uint8_t> rgba;
  // The picture is complete in memory before the path is touched, so a failed render writes no
  // file.
  if (!RenderToPixels(list, &rgba, error)) return false;
  if (!WritePng(path, list.screenWidth, list.screenHeight, rgba.data())) {
    if (error) *error = path + ": cannot write PNG";
    return false;
  }
  return true;
}

}  // namespace sw
