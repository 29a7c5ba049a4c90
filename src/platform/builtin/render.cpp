#include "platform/builtin/render.h"

#include <algorithm>
#include <cmath>

#include "platform/builtin/components.h"
#include "platform/builtin/notice.h"
#include "platform/builtin/ui.h"
#include "platform/device/input.h"
#include "platform/objects/object.h"
#include "platform/objects/world.h"
#include "platform/render/label_bake.h"

namespace sw {

namespace {

struct WorldItem {
  int layer, order;
  uint64_t object;  // made earlier draws first
  size_t index;     // then the component's place on its object
  Component* c;
};

size_t IndexOn(const Component* c) {
  const auto& list = c->object().components();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == c) return i;
  return list.size();
}

// A world-space quad: corners of a local rect (world units) around the object's origin.
bool WorldQuad(const Object& o, float x0, float y0, float x1, float y1, bool flipX, bool flipY,
               const Camera& cam, DrawQuad& q) {
  Vec3 s = o.lossyScale();
  if (s.x == 0 || s.y == 0) return false;
  float r = o.worldRotationZ() * kDeg2Rad;
  float c = std::cos(r), sn = std::sin(r);
  Vec3 p = o.position();
  Vec3 cp = cam.object().position();
  float ppu = cam.PixelsPerUnit();
  float W = float(Screen::width()), H = float(Screen::height());
  const float lx[4] = {x0, x1, x1, x0}, ly[4] = {y1, y1, y0, y0};  // TL, TR, BR, BL
  float minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
  for (int i = 0; i < 4; ++i) {
    float x = lx[i] * s.x, y = ly[i] * s.y;
    float wx = p.x + x * c - y * sn, wy = p.y + x * sn + y * c;
    q.v[i].x = W / 2 + (wx - cp.x) * ppu;
    q.v[i].y = H / 2 - (wy - cp.y) * ppu;
    minx = std::min(minx, q.v[i].x);
    maxx = std::max(maxx, q.v[i].x);
    miny = std::min(miny, q.v[i].y);
    maxy = std::max(maxy, q.v[i].y);
  }
  if (maxx < 0 || minx > W || maxy < 0 || miny > H) return false;
  if (flipX) {
    std::swap(q.v[0].u, q.v[1].u);
    std::swap(q.v[3].u, q.v[2].u);
  }
  if (flipY) {
    std::swap(q.v[0].v, q.v[3].v);
    std::swap(q.v[1].v, q.v[2].v);
  }
  q.axisAligned = std::fabs(sn) < 1e-6f;
  return true;
}

void SetUV(DrawQuad& q, Rect uv) {
  q.v[0].u = uv.x, q.v[0].v = uv.y;
  q.v[1].u = uv.x + uv.w, q.v[1].v = uv.y;
  q.v[2].u = uv.x + uv.w, q.v[2].v = uv.y + uv.h;
  q.v[3].u = uv.x, q.v[3].v = uv.y + uv.h;
}

Rect SpriteUV(const Sprite& sp) {
  float tw = float(sp.texture->width), th = float(sp.texture->height);
  return {sp.rect.x / tw, sp.rect.y / th, sp.rect.w / tw, sp.rect.h / th};
}

void DrawSprite(SpriteRenderer& r, const Camera& cam, DrawList& out) {
  const Sprite& sp = *r.sprite;
  if (!sp.texture || r.color.a <= 0) return;
  Vec2 size = sp.WorldSize();
  float x0 = -sp.pivot.x * size.x, y0 = -sp.pivot.y * size.y;
  DrawQuad q;
  q.texture = sp.texture.get();
  q.color = r.color;
  SetUV(q, SpriteUV(sp));
  if (WorldQuad(r.object(), x0, y0, x0 + size.x, y0 + size.y, r.flipX, r.flipY, cam, q))
    out.quads.push_back(q);
}

// Whether a label could show anything: its box grown by its own size on every side (room for a
// line that runs over and for the shadow) seen by the camera. The box is cheap to place; the
// glyphs are not.
bool LabelInView(const Text& t, const Camera& cam) {
  const Vec2 box = t.worldSize;
  DrawQuad q;
  return WorldQuad(t.object(), -1.5f * box.x, -1.5f * box.y, 1.5f * box.x, 1.5f * box.y, false,
                   false, cam, q);
}

// A label's painted picture, placed with its pixels on the screen's: drawn one to one, it is
// copied rather than resampled (a backend's fast path, and no blur on a filtering one).
void SnapToPixels(DrawQuad& q) {
  if (!q.axisAligned || !q.texture) return;
  const float w = q.v[2].x - q.v[0].x, h = q.v[2].y - q.v[0].y;
  const float tw = float(q.texture->width), th = float(q.texture->height);
  if (std::fabs(w - tw) >= 0.5f || std::fabs(h - th) >= 0.5f) return;
  const float x0 = std::round(q.v[0].x), y0 = std::round(q.v[0].y);
  q.v[0].x = q.v[3].x = x0;
  q.v[1].x = q.v[2].x = x0 + tw;
  q.v[0].y = q.v[1].y = y0;
  q.v[2].y = q.v[3].y = y0 + th;
}

LabelLook LookOf(const Text& t, float boxW, float boxH, float pixelsX, float pixelsY) {
  LabelLook look;
  look.text = t.text;
  look.style = t.Style();
  look.boxW = boxW;
  look.boxH = boxH;
  look.pixelsX = pixelsX;
  look.pixelsY = pixelsY;
  look.shadow = t.shadowColor;
  look.shadowOffsets = t.ShadowOffsets();
  return look;
}

// The label as one quad of its painted picture, its shadow in it; it fades as a whole.
void DrawWorldText(Text& t, const Camera& cam, DrawList& out) {
  Font* f = t.ResolvedFont();
  if (!f || t.text.empty() || t.color.a <= 0) return;
  const Vec2 box = t.worldSize;
  const Vec3 s = t.object().lossyScale();
  const float ppu = cam.PixelsPerUnit();
  if (s.x == 0 || s.y == 0 || !(ppu > 0)) return;
  const BakedLabel b =
      out.labels->Get(&t, *f, LookOf(t, box.x, box.y, ppu * std::fabs(s.x), ppu * std::fabs(s.y)));
  if (!b.texture) return;
  DrawQuad q;
  q.texture = b.texture;
  q.color = {1, 1, 1, t.color.a};
  SetUV(q, {0, 0, 1, 1});
  const float x0 = -box.x / 2 + b.rect.x, y1 = box.y / 2 - b.rect.y;
  if (WorldQuad(t.object(), x0, y1 - b.rect.h, x0 + b.rect.w, y1, false, false, cam, q)) {
    SnapToPixels(q);
    out.quads.push_back(q);
  }
}

bool InCanvas(const Object* o) {
  for (; o; o = o->parent())
    if (o->GetComponent<Canvas>()) return true;
  return false;
}

void ScreenRectQuad(Rect r, float scale, DrawQuad& q) {
  float H = float(Screen::height());
  float x0 = r.x * scale, x1 = (r.x + r.w) * scale;
  float yTop = H - (r.y + r.h) * scale, yBot = H - r.y * scale;
  q.v[0].x = x0, q.v[0].y = yTop;
  q.v[1].x = x1, q.v[1].y = yTop;
  q.v[2].x = x1, q.v[2].y = yBot;
  q.v[3].x = x0, q.v[3].y = yBot;
  q.axisAligned = true;
}

void DrawUi(Object* o, float scale, float groupAlpha, DrawList& out) {
  if (!o->activeInHierarchy() || o->destroyed()) return;
  if (auto* g = o->GetComponent<CanvasGroup>()) groupAlpha *= g->alpha;
  if (groupAlpha > 0) {
    Rect r =
        o->GetComponent<RectTransform>() ? o->GetComponent<RectTransform>()->CanvasRect() : Rect{};
    if (auto* img = o->GetComponent<Image>();
        img && img->enabled() && o->GetComponent<RectTransform>()) {
      DrawQuad q;
      q.color = img->color;
      q.color.a *= groupAlpha;
      Rect dr = r;
      if (img->sprite && img->sprite->texture) {
        q.texture = img->sprite->texture.get();
        SetUV(q, SpriteUV(*img->sprite));
        if (img->preserveAspect && img->sprite->rect.h > 0 && r.h > 0) {
          float aspect = img->sprite->rect.w / img->sprite->rect.h;
          if (r.w / r.h > aspect) {
            float w = r.h * aspect;
            dr = {r.x + (r.w - w) / 2, r.y, w, r.h};
          } else {
            float h = r.w / aspect;
            dr = {r.x, r.y + (r.h - h) / 2, r.w, h};
          }
        }
      } else {
        SetUV(q, {0, 0, 1, 1});
      }
      if (q.color.a > 0) {
        ScreenRectQuad(dr, scale, q);
        out.quads.push_back(q);
      }
    }
    if (auto* t = o->GetComponent<Text>(); t && t->enabled() && !t->text.empty()) {
      Font* f = t->ResolvedFont();
      Rect box = o->GetComponent<RectTransform>() ? r : Rect{0, 0, 0, 0};
      // A label inside a scaled element (a window popping in) is laid out at its own size and
      // drawn scaled, as its box is.
      Vec2 k{1, 1};
      for (const Object* p = o; p && !p->GetComponent<Canvas>(); p = p->parent())
        k = {k.x * p->localScale.x, k.y * p->localScale.y};
      const float alpha = t->color.a * groupAlpha;
      // Nothing of it near the screen (a panel waiting above it): neither laid out nor painted.
      const float W = float(Screen::width()), H = float(Screen::height());
      const bool near = (box.x + 2 * box.w) * scale > 0 && (box.x - box.w) * scale < W &&
                        (box.y + 2 * box.h) * scale > 0 && (box.y - box.h) * scale < H;
      if (f && box.w > 0 && k.x > 0 && k.y > 0 && alpha > 0 && near) {
        // Painted at the scale it is drawn; while that scale is still moving the picture is
        // kept and drawn scaled (LabelBakes).
        const BakedLabel b =
            out.labels->Get(t, *f, LookOf(*t, box.w / k.x, box.h / k.y, scale * k.x, scale * k.y));
        if (b.texture) {
          DrawQuad q;
          q.texture = b.texture;
          q.color = {1, 1, 1, alpha};
          SetUV(q, {0, 0, 1, 1});
          const Rect gr{box.x + b.rect.x * k.x, box.y + box.h - (b.rect.y + b.rect.h) * k.y,
                        b.rect.w * k.x, b.rect.h * k.y};
          ScreenRectQuad(gr, scale, q);
          SnapToPixels(q);
          out.quads.push_back(q);
        }
      }
    }
  }
  for (Object* ch : o->children()) DrawUi(ch, scale, groupAlpha, out);
}

}  // namespace

namespace {
// The area of a quad inside the screen (the quad clipped to it edge by edge).
double AreaOnScreen(const DrawQuad& q, float W, float H) {
  std::vector<Vec2> poly, next;
  for (const DrawVertex& v : q.v) poly.push_back({v.x, v.y});
  auto clip = [&](auto inside, auto cross) {
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
      if (inside(a)) next.push_back(a);
      if (inside(a) != inside(b)) next.push_back(cross(a, b));
    }
    poly.swap(next);
  };
  auto atX = [](float x) {
    return [x](Vec2 a, Vec2 b) { return Vec2{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto atY = [](float y) {
    return [y](Vec2 a, Vec2 b) { return Vec2{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  clip([](Vec2 p) { return p.x >= 0; }, atX(0));
  clip([W](Vec2 p) { return p.x <= W; }, atX(W));
  clip([](Vec2 p) { return p.y >= 0; }, atY(0));
  clip([H](Vec2 p) { return p.y <= H; }, atY(H));
  double area = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
    area += double(a.x) * b.y - double(b.x) * a.y;
  }
  return std::fabs(area) / 2;
}
}  // namespace

DrawStats MeasureDrawList(const DrawList& list) {
  DrawStats s;
  const float W = float(list.screenWidth), H = float(list.screenHeight);
  if (W <= 0 || H <= 0) return s;
  const double screen = double(W) * H;
  double written = 0, blended = 0;
  if (list.clearAll) {
    written = screen;
  } else {
    for (const auto& [first, last] : list.clearRows) written += double(W) * (last - first);
  }
  const Texture* last = nullptr;
  for (const DrawQuad& q : list.quads) {
    if (q.color.a <= 0) continue;
    const double area = AreaOnScreen(q, W, H);
    if (area <= 0) continue;
    ++s.quads;
    written += area;
    if (!q.opaque) blended += area;
    if (s.quads > 1 && q.texture != last) ++s.textureSwitches;
    last = q.texture;
  }
  s.overdraw = written / screen;
  s.blendedShare = written > 0 ? blended / written : 0;
  return s;
}

namespace {
// The rows a quad covers opaquely from one side of the screen to the other, [y0, y1) in whole
// screen rows, or false. Its edges inside the screen are left out by a row: a filtered edge may
// blend.
bool OpaqueBand(DrawQuad& q, float W, float H, int* y0, int* y1) {
  // An alpha an 8-bit backend draws as 255 counts as whole.
  if (q.color.a < 254.5f / 255.0f || !q.axisAligned) return false;
  const DrawVertex* v = q.v;
  const float x0 = std::min(v[0].x, v[2].x), x1 = std::max(v[0].x, v[2].x);
  const float top = std::min(v[0].y, v[2].y), bottom = std::max(v[0].y, v[2].y);
  const bool upright = v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x &&
                       v[1].x == v[2].x && v[0].v == v[1].v && v[2].v == v[3].v;
  if (!upright || bottom <= top) return false;
  float b0 = top, b1 = bottom;
  if (q.texture) {
    const Texture& t = *q.texture;
    if (!t.opaqueKnown || t.opaqueLast < t.opaqueFirst || t.height <= 0) return false;
    // The texture's opaque rows, in the quad's own texture coordinates, onto the screen.
    const float tv0 = v[0].v, tv1 = v[3].v;
    if (tv0 == tv1) return false;
    const float o0 = float(t.opaqueFirst) / float(t.height);
    const float o1 = float(t.opaqueLast + 1) / float(t.height);
    const float lo = std::min(tv0, tv1), hi = std::max(tv0, tv1);
    const float u0 = std::min(v[0].u, v[1].u), u1 = std::max(v[0].u, v[1].u);
    q.opaque = lo >= o0 && hi <= o1 && u0 >= 0 && u1 <= 1;
    const float c0 = std::max(lo, o0), c1 = std::min(hi, o1);
    if (c1 <= c0) return false;
    auto at = [&](float tv) { return v[0].y + (tv - tv0) / (tv1 - tv0) * (v[3].y - v[0].y); };
    b0 = std::min(at(c0), at(c1));
    b1 = std::max(at(c0), at(c1));
  } else {
    q.opaque = true;
  }
  if (x0 > 0 || x1 < W) return false;
  *y0 = b0 <= 0 ? 0 : int(std::ceil(b0)) + 1;
  *y1 = b1 >= H ? int(H) : int(std::floor(b1)) - 1;
  return *y1 > *y0;
}

float Lowest(const DrawQuad& q, bool top) {
  float y = q.v[0].y;
  for (const DrawVertex& v : q.v) y = top ? std::min(y, v.y) : std::max(y, v.y);
  return y;
}
}  // namespace

namespace {
// A quad cut down to the part of its texture that has ink: the clear margins of a picture are
// neither blended nor counted. False when nothing of it is left to draw.
bool TrimToInk(DrawQuad& q) {
  if (!q.texture) return true;
  const Texture& t = *q.texture;
  if (t.inkX1 < 0 || t.width <= 0 || t.height <= 0) return true;
  if (t.inkX1 <= t.inkX0) return false;  // nothing in it is drawn
  DrawVertex* v = q.v;
  // Only the usual layout: u along the top and bottom edges, v down the sides.
  if (v[0].v != v[1].v || v[2].v != v[3].v || v[0].u != v[3].u || v[1].u != v[2].u) return true;
  const float u0 = v[0].u, u1 = v[1].u, v0 = v[0].v, v1 = v[3].v;
  if (u0 == u1 || v0 == v1) return true;
  // Two texels to spare each side: a copy of the picture at another size, sampled at the cut,
  // still finds only clear texels beyond it, so the picture is the same pixel for pixel.
  const float iu0 = float(std::max(0, t.inkX0 - 2)) / float(t.width);
  const float iu1 = float(std::min(t.width, t.inkX1 + 2)) / float(t.width);
  const float iv0 = float(std::max(0, t.inkY0 - 2)) / float(t.height);
  const float iv1 = float(std::min(t.height, t.inkY1 + 2)) / float(t.height);
  // The ink's texture coordinates as parts of the quad along each side, kept inside it.
  auto part = [](float a, float b, float x) { return std::clamp((x - a) / (b - a), 0.0f, 1.0f); };
  float s0 = part(u0, u1, iu0), s1 = part(u0, u1, iu1);
  float t0 = part(v0, v1, iv0), t1 = part(v0, v1, iv1);
  if (s0 > s1) std::swap(s0, s1);
  if (t0 > t1) std::swap(t0, t1);
  if (s1 <= s0 || t1 <= t0) return false;
  if (s0 == 0 && s1 == 1 && t0 == 0 && t1 == 1) return true;
  const DrawVertex c[4] = {v[0], v[1], v[2], v[3]};
  auto at = [&](float s, float t) {
    const float top = 1 - t;
    DrawVertex r;
    r.x = (c[0].x * (1 - s) + c[1].x * s) * top + (c[3].x * (1 - s) + c[2].x * s) * t;
    r.y = (c[0].y * (1 - s) + c[1].y * s) * top + (c[3].y * (1 - s) + c[2].y * s) * t;
    r.u = u0 + (u1 - u0) * s;
    r.v = v0 + (v1 - v0) * t;
    return r;
  };
  v[0] = at(s0, t0);
  v[1] = at(s1, t0);
  v[2] = at(s1, t1);
  v[3] = at(s0, t1);
  // The same u on each side and the same v along each edge, exactly, as before; an upright
  // quad stays exactly upright.
  v[3].u = v[0].u, v[2].u = v[1].u, v[1].v = v[0].v, v[2].v = v[3].v;
  if (q.axisAligned) v[1].y = v[0].y, v[2].y = v[3].y, v[3].x = v[0].x, v[2].x = v[1].x;
  return true;
}
}  // namespace

namespace {
bool Upright(const DrawQuad& q) {
  const DrawVertex* v = q.v;
  return q.axisAligned && v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x &&
         v[1].x == v[2].x && v[0].v == v[1].v && v[2].v == v[3].v && v[0].u == v[3].u &&
         v[1].u == v[2].u && v[2].x > v[0].x && v[2].y > v[0].y;
}

struct Box {
  float x0, y0, x1, y1;
};

// The part [x0, x1) x [y0, y1) of an upright quad, its texture coordinates in proportion.
DrawQuad Part(const DrawQuad& q, float x0, float y0, float x1, float y1) {
  DrawQuad p = q;
  const DrawVertex* v = q.v;
  auto u = [&](float x) { return v[0].u + (v[1].u - v[0].u) * (x - v[0].x) / (v[1].x - v[0].x); };
  auto w = [&](float y) { return v[0].v + (v[3].v - v[0].v) * (y - v[0].y) / (v[3].y - v[0].y); };
  p.v[0] = {x0, y0, u(x0), w(y0)};
  p.v[1] = {x1, y0, u(x1), w(y0)};
  p.v[2] = {x1, y1, u(x1), w(y1)};
  p.v[3] = {x0, y1, u(x0), w(y1)};
  return p;
}

// Whole screen pixels that an upright quad paints fully opaque for certain: its texture's solid
// box on the screen, in from each side by what a filtered edge may blend.
bool SolidOnScreen(const DrawQuad& q, Box* out) {
  if (!q.texture || q.color.a < 254.5f / 255.0f || !Upright(q)) return false;
  const Texture& t = *q.texture;
  if (t.solidX1 <= t.solidX0 || t.solidY1 <= t.solidY0 || t.width <= 0 || t.height <= 0)
    return false;
  const DrawVertex* v = q.v;
  auto x = [&](float tu) { return v[0].x + (tu - v[0].u) / (v[1].u - v[0].u) * (v[1].x - v[0].x); };
  auto y = [&](float tv) { return v[0].y + (tv - v[0].v) / (v[3].v - v[0].v) * (v[3].y - v[0].y); };
  if (v[1].u == v[0].u || v[3].v == v[0].v) return false;
  const float a = x(float(t.solidX0) / float(t.width)), b = x(float(t.solidX1) / float(t.width));
  const float c = y(float(t.solidY0) / float(t.height)), d = y(float(t.solidY1) / float(t.height));
  Box r{std::max(std::min(a, b), v[0].x), std::max(std::min(c, d), v[0].y),
        std::min(std::max(a, b), v[2].x), std::min(std::max(c, d), v[2].y)};
  // In from each side by a texel as drawn (a filtered edge reaches that far) and a pixel.
  const float inX = std::ceil(std::fabs((v[1].x - v[0].x) / ((v[1].u - v[0].u) * t.width))) + 1;
  const float inY = std::ceil(std::fabs((v[3].y - v[0].y) / ((v[3].v - v[0].v) * t.height))) + 1;
  r = {std::ceil(r.x0) + inX, std::ceil(r.y0) + inY, std::floor(r.x1) - inX,
       std::floor(r.y1) - inY};
  // Holes too small to matter would only multiply the quads.
  if (r.x1 - r.x0 < 24 || r.y1 - r.y0 < 24) return false;
  *out = r;
  return true;
}

// An opaque layer (the sky) is not painted where a later quad paints over it opaquely for
// certain (the inside of a button): it is drawn in parts around those holes.
void CarveHoles(std::vector<DrawQuad>& quads) {
  constexpr size_t kMostParts = 24;
  std::vector<Box> holes;
  std::vector<DrawQuad> out, parts, next;
  out.reserve(quads.size());
  for (size_t i = quads.size(); i-- > 0;) {
    const DrawQuad& q = quads[i];
    parts.assign(1, q);
    if (q.opaque && Upright(q)) {
      for (const Box& h : holes) {
        next.clear();
        for (const DrawQuad& p : parts) {
          const Box b{p.v[0].x, p.v[0].y, p.v[2].x, p.v[2].y};
          const Box c{std::max(b.x0, h.x0), std::max(b.y0, h.y0), std::min(b.x1, h.x1),
                      std::min(b.y1, h.y1)};
          if (c.x1 <= c.x0 || c.y1 <= c.y0 || parts.size() + next.size() + 3 > kMostParts) {
            next.push_back(p);
            continue;
          }
          if (c.y0 > b.y0) next.push_back(Part(p, b.x0, b.y0, b.x1, c.y0));
          if (c.x0 > b.x0) next.push_back(Part(p, b.x0, c.y0, c.x0, c.y1));
          if (c.x1 < b.x1) next.push_back(Part(p, c.x1, c.y0, b.x1, c.y1));
          if (c.y1 < b.y1) next.push_back(Part(p, b.x0, c.y1, b.x1, b.y1));
        }
        parts.swap(next);
      }
    }
    for (size_t k = parts.size(); k-- > 0;) out.push_back(parts[k]);
    Box h;
    if (SolidOnScreen(q, &h)) holes.push_back(h);
  }
  quads.assign(out.rbegin(), out.rend());
}
}  // namespace

void HideCovered(DrawList& list) {
  const float W = float(list.screenWidth), H = float(list.screenHeight);
  list.clearRows.clear();
  list.clearAll = true;
  if (W <= 0 || H <= 0) return;
  {
    size_t n = 0;
    for (size_t i = 0; i < list.quads.size(); ++i)
      if (TrimToInk(list.quads[i])) list.quads[n++] = list.quads[i];
    list.quads.resize(n);
  }
  // Bands of rows covered by what is drawn above, kept merged and in order, front to back.
  std::vector<std::pair<int, int>> bands;
  auto covered = [&](float top, float bottom) {
    const int r0 = std::max(0, int(std::floor(top))), r1 = std::min(int(H), int(std::ceil(bottom)));
    for (const auto& [a, b] : bands)
      if (a <= r0 && b >= r1) return true;
    return r1 <= r0;
  };
  auto add = [&](int a, int b) {
    bands.push_back({a, b});
    std::sort(bands.begin(), bands.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& band : bands) {
      if (!merged.empty() && band.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, band.second);
      else
        merged.push_back(band);
    }
    bands.swap(merged);
  };
  std::vector<bool> keep(list.quads.size(), true);
  for (size_t i = list.quads.size(); i-- > 0;) {
    DrawQuad& q = list.quads[i];
    q.opaque = false;
    if (q.color.a <= 0) continue;
    if (!bands.empty() && covered(Lowest(q, true), Lowest(q, false))) {
      keep[i] = false;
      continue;
    }
    int y0 = 0, y1 = 0;
    if (OpaqueBand(q, W, H, &y0, &y1)) add(y0, y1);
  }
  size_t n = 0;
  for (size_t i = 0; i < list.quads.size(); ++i)
    if (keep[i]) list.quads[n++] = list.quads[i];
  list.quads.resize(n);
  CarveHoles(list.quads);
  // The clear: the rows between the bands.
  list.clearAll = false;
  int row = 0;
  for (const auto& [a, b] : bands) {
    if (a > row) list.clearRows.push_back({row, a});
    row = std::max(row, b);
  }
  if (row < int(H)) list.clearRows.push_back({row, int(H)});
}

void BuildDrawList(DrawList& out) {
  out.Clear();
  if (!out.labels) out.labels = std::make_shared<LabelBakes>();
  out.screenWidth = Screen::width();
  out.screenHeight = Screen::height();
  Camera* cam = Camera::main();
  out.clear = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
  if (cam) {
    // The live sprites and labels, those the camera cannot see left out before they are sorted
    // or laid out.
    std::vector<WorldItem> items;
    DrawQuad probe;
    for (SpriteRenderer* r : SpriteRenderer::live.items()) {
      if (!r->sprite || !r->sprite->texture || r->color.a <= 0) continue;
      const Sprite& sp = *r->sprite;
      const Vec2 size = sp.WorldSize();
      const float x0 = -sp.pivot.x * size.x, y0 = -sp.pivot.y * size.y;
      if (!WorldQuad(r->object(), x0, y0, x0 + size.x, y0 + size.y, false, false, *cam, probe))
        continue;
      items.push_back({r->layer, r->order, r->object().instanceId(), IndexOn(r), r});
    }
    for (Text* t : Text::live.items()) {
      if (t->text.empty() || t->color.a <= 0 || !LabelInView(*t, *cam) || InCanvas(&t->object()))
        continue;
      items.push_back({t->layer, t->order, t->object().instanceId(), IndexOn(t), t});
    }
    std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
      if (a.layer != b.layer) return a.layer < b.layer;
      if (a.order != b.order) return a.order < b.order;
      if (a.object != b.object) return a.object < b.object;
      return a.index < b.index;
    });
    for (auto& it : items) {
      if (auto* r = dynamic_cast<SpriteRenderer*>(it.c))
        DrawSprite(*r, *cam, out);
      else
        DrawWorldText(*static_cast<Text*>(it.c), *cam, out);
    }
  }
  for (Canvas* c : RootCanvases())
    if (c->enabled()) DrawUi(&c->object(), c->ScaleFactor(), 1.0f, out);
  Notice::Draw(out);  // over everything
  out.labels->EndPicture();
  if (PictureOptions::hideCovered) HideCovered(out);
}

}  // namespace sw
