#include "platform/render/texture.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "platform/base/file_io.h"
#include "platform/base/log.h"

// The stb implementations live here and nowhere else in the engine.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
// Every picture the game ships is a PNG; the other formats' readers would only be more code
// for a damaged file to reach.
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace sw {

namespace {

// Larger pictures than this are a corrupt header or a mistake in the art pipeline; decoding
// them would only burn memory.
constexpr int kMaxImageSide = 8192;

uint32_t U32Be(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// stb_image copies each PNG image-data chunk into a buffer it grows as they come, and hands an
// empty first one a buffer that does not exist yet: such a file is refused before it is read.
// (An empty image-data chunk is allowed, but no encoder writes one first.)
bool EmptyFirstImageData(const std::vector<uint8_t>& b) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 8 || std::memcmp(b.data(), kSignature, 8) != 0) return false;
  for (uint64_t at = 8; at + 8 <= b.size();) {
    const uint32_t length = U32Be(b, at);
    if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) return length == 0;
    at += 12ull + length;
  }
  return false;
}

// What the pixels a PNG's header announces would take once inflated, against the most its
// image data can inflate to (deflate makes at most 1032 bytes of one): a small file that claims
// a huge picture is refused before stb_image sets aside memory for it. Empty when it can hold
// them, else why not.
std::string PngDataShortfall(const std::vector<uint8_t>& b) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 33 || std::memcmp(b.data(), kSignature, 8) != 0 ||
      std::memcmp(&b[12], "IHDR", 4) != 0)
    return "";  // not a PNG stb_image would read either: its own reasons say why
  const uint64_t w = U32Be(b, 16), h = U32Be(b, 20), depth = b[24];
  const int type = b[25];
  const uint64_t channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  // Each row: a filter byte and its samples (an interlaced picture needs a little more).
  const uint64_t need = h * (1 + (w * channels * depth + 7) / 8);
  uint64_t data = 0;
  for (uint64_t at = 8; at + 8 <= b.size();) {
    const uint32_t length = U32Be(b, at);
    if (std::memcmp(&b[at + 4], "IDAT", 4) == 0) data += std::min<uint64_t>(length, b.size() - at);
    at += 12ull + length;
  }
  if (need <= data * 1032 + 1024) return "";
  return "its image data (" + std::to_string(data) + " bytes) cannot hold the " +
         std::to_string(w) + "x" + std::to_string(h) + " picture its header announces";
}

uint64_t NextTextureId() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

namespace {
struct StbFree {
  void operator()(unsigned char* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<unsigned char, StbFree>;

// The checked decode of a picture's bytes into stb_image's own RGBA8 buffer.
StbPixels DecodePixels(const std::vector<uint8_t>& bytes, int* w, int* h, std::string* error);
}  // namespace

namespace {
// Finds the longest run of rows with no pixel less than fully opaque in `px`, t's pixels, and
// the box of its ink.
void FindOpaqueRows(const Texture& t, const uint8_t* px) {
  t.opaqueFirst = 0;
  t.opaqueLast = -1;
  t.opaqueKnown = true;
  int x0 = t.width, y0 = t.height, x1 = 0, y1 = 0;
  for (int y = 0; y < t.height; ++y) {
    const uint8_t* row = px + static_cast<size_t>(y) * t.width * 4;
    int first = 0;
    while (first < t.width && row[first * 4 + 3] == 0) ++first;
    if (first == t.width) continue;
    int last = t.width - 1;
    while (row[last * 4 + 3] == 0) --last;
    x0 = std::min(x0, first), x1 = std::max(x1, last + 1);
    y0 = std::min(y0, y), y1 = y + 1;
  }
  if (x1 <= x0) x0 = y0 = x1 = y1 = 0;  // nothing drawn at all
  t.inkX0 = x0, t.inkY0 = y0, t.inkX1 = x1, t.inkY1 = y1;
  // The solid box: rows taken outwards from the middle one, each narrowing the run of opaque
  // pixels through the middle column; the rows kept are those that give the largest area.
  t.solidX0 = t.solidY0 = t.solidX1 = t.solidY1 = 0;
  const int cx = t.width / 2, cy = t.height / 2;
  auto run = [&](int y, int* l, int* r) {
    const uint8_t* row = px + static_cast<size_t>(y) * t.width * 4;
    if (row[cx * 4 + 3] != 255) return false;
    int a = cx, b = cx + 1;
    while (a > 0 && row[(a - 1) * 4 + 3] == 255) --a;
    while (b < t.width && row[b * 4 + 3] == 255) ++b;
    *l = a, *r = b;
    return true;
  };
  if (t.width > 0 && t.height > 0) {
    int l = 0, r = t.width, best = 0;
    for (int k = 0; cy - k >= 0 && cy + k < t.height; ++k) {
      int l0, r0, l1, r1;
      if (!run(cy - k, &l0, &r0) || !run(cy + k, &l1, &r1)) break;
      l = std::max({l, l0, l1}), r = std::min({r, r0, r1});
      const int area = (r - l) * (2 * k + 1);
      if (area > best) {
        best = area;
        t.solidX0 = l, t.solidX1 = r, t.solidY0 = cy - k, t.solidY1 = cy + k + 1;
      }
    }
  }
  int runStart = 0;
  for (int y = 0; y <= t.height; ++y) {
    bool solid = y < t.height;
    const uint8_t* row = solid ? px + static_cast<size_t>(y) * t.width * 4 : nullptr;
    for (int x = 0; solid && x < t.width; ++x) solid = row[x * 4 + 3] == 255;
    if (solid) continue;
    if (y - runStart > t.opaqueLast - t.opaqueFirst + 1) {
      t.opaqueFirst = runStart;
      t.opaqueLast = y - 1;
    }
    runStart = y + 1;
  }
}

void FindOpaqueRows(const Texture& t) {
  if (t.rgba.size() < static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4) {
    t.opaqueFirst = 0;
    t.opaqueLast = -1;
    t.opaqueKnown = true;
    return;
  }
  FindOpaqueRows(t, t.rgba.data());
}
}  // namespace

Texture::Texture() : id(NextTextureId()) {}

Texture::Texture(int w, int h) : id(NextTextureId()) {
  if (w > 0 && h > 0) {
    width = w;
    height = h;
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  }
}

bool Texture::Need() const {
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (rgba.size() >= size) return true;
  if (source.empty()) return false;
  std::string why;
  std::shared_ptr<Texture> t = LoadImageFile(source, &why);
  if (t && t->width == width && t->height == height) {
    rgba.swap(t->rgba);
    if (!opaqueKnown) FindOpaqueRows(*this);
    return true;
  }
  // Opened whole at start-up, so the file changed since: said once, and the picture stays empty.
  Debug::LogError(t ? source + ": the picture changed size while the game ran" : why);
  const_cast<Texture*>(this)->source.clear();
  return false;
}

void Texture::Release() const {
  if (!source.empty()) std::vector<uint8_t>().swap(rgba);
}

bool Texture::WithPixelsAt(int w, int h, const std::function<void(const uint8_t*)>& use) const {
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0) return false;
  const uint8_t* src = nullptr;
  StbPixels decoded;
  if (rgba.size() >= static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    src = rgba.data();
  } else {
    if (source.empty()) return false;
    std::string why;
    int dw = 0, dh = 0;
    {
      std::vector<uint8_t> bytes;
      if (ReadWholeFile(source, &bytes, &why)) decoded = DecodePixels(bytes, &dw, &dh, &why);
    }
    if (!decoded || dw != width || dh != height) {
      // As Need(): the file changed since it was opened; said once, the picture stays empty.
      Debug::LogError(decoded ? source + ": the picture changed size while the game ran"
                              : source + ": " + why);
      const_cast<Texture*>(this)->source.clear();
      return false;
    }
    src = decoded.get();
    if (!opaqueKnown) FindOpaqueRows(*this, src);
  }
  if (w == width && h == height) {
    use(src);
    return true;
  }
  std::vector<uint8_t> scaled(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  ResamplePixels(src, width, height, scaled.data(), w, h);
  decoded.reset();
  use(scaled.data());
  return true;
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || !Need()) return Color{0, 0, 0, 0};
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height || !Need()) return;
  source.clear();  // its own pixels now, never to be decoded again
  opaqueKnown = false;
  inkX1 = -1;
  solidX0 = solidX1 = 0;
  uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

std::shared_ptr<Texture> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
  int w = 0, h = 0;
  StbPixels pixels = DecodePixels(bytes, &w, &h, error);
  if (!pixels) return nullptr;
  std::shared_ptr<Texture> tex;
  try {
    tex = std::make_shared<Texture>();
    tex->rgba.assign(pixels.get(),
                     pixels.get() + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  } catch (const std::bad_alloc&) {
    SetError(error,
             "out of memory for a " + std::to_string(w) + "x" + std::to_string(h) + " image");
    return nullptr;
  }
  pixels.reset();
  tex->width = w;
  tex->height = h;
  tex->version = 1;
  FindOpaqueRows(*tex);
  return tex;
}

namespace {
StbPixels DecodePixels(const std::vector<uint8_t>& bytes, int* outW, int* outH,
                       std::string* error) {
  if (bytes.empty()) {
    SetError(error, "image data is empty");
    return nullptr;
  }
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    SetError(error, "image data is too large");
    return nullptr;
  }
  if (EmptyFirstImageData(bytes)) {
    SetError(error, "not a readable image: an empty first PNG image-data chunk");
    return nullptr;
  }
  if (const std::string shortfall = PngDataShortfall(bytes); !shortfall.empty()) {
    SetError(error, "not a readable image: " + shortfall);
    return nullptr;
  }
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Read the header first so that an absurd size is refused before any pixels are allocated.
  if (!stbi_info_from_memory(bytes.data(), len, &w, &h, &channels)) {
    SetError(error, std::string("not a readable image: ") + stbi_failure_reason());
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    SetError(error, "image is " + std::to_string(w) + "x" + std::to_string(h) +
                        ", larger than the " + std::to_string(kMaxImageSide) + "x" +
                        std::to_string(kMaxImageSide) + " limit");
    return nullptr;
  }
  StbPixels pixels(stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 4));
  if (!pixels) {
    SetError(error, std::string("image could not be decoded: ") + stbi_failure_reason());
    return nullptr;
  }
  *outW = w;
  *outH = h;
  return pixels;
}
}  // namespace

std::shared_ptr<Texture> LoadImageFile(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(path, &bytes, &why)) {
    SetError(error, path + ": " + why);
    return nullptr;
  }
  auto tex = DecodeImage(bytes, &why);
  if (!tex) {
    SetError(error, path + ": " + why);
    return nullptr;
  }
  // The base name without extension is how sprites and atlases refer to their pictures.
  size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  tex->name = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  return tex;
}

namespace {

uint32_t Crc32(const uint8_t* p, size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A PNG's chunks walked to the end marker, each checksum checked: a cut or damaged file shows
// here without decoding a pixel.
bool WholePng(const std::vector<uint8_t>& b, std::string* why) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < 8 || !std::equal(kSignature, kSignature + 8, b.begin())) {
    *why = "not a PNG";
    return false;
  }
  for (size_t at = 8;;) {
    if (b.size() - at < 12) {
      *why = "the file ends before its last chunk";
      return false;
    }
    const uint32_t len = Be32(&b[at]);
    if (len > b.size() - at - 12) {
      *why = "the file ends inside a chunk";
      return false;
    }
    if (Crc32(&b[at + 4], len + 4) != Be32(&b[at + 8 + len])) {
      *why = "a damaged chunk (checksum)";
      return false;
    }
    if (std::equal(b.begin() + long(at) + 4, b.begin() + long(at) + 8, "IEND")) return true;
    at += 12 + len;
  }
}

}  // namespace

std::shared_ptr<Texture> OpenImageFile(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadWholeFile(path, &bytes, &why)) {
    SetError(error, path + ": " + why);
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  const bool png = bytes.size() >= 4 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
  if (png && !WholePng(bytes, &why)) {
    SetError(error, path + ": not a readable image: " + why);
    return nullptr;
  }
  if (!png) return LoadImageFile(path, error);  // other formats are decoded at once
  // Decoded later, when first drawn: what that decode would ask for is bounded now.
  if (const std::string shortfall = PngDataShortfall(bytes); !shortfall.empty()) {
    SetError(error, path + ": not a readable image: " + shortfall);
    return nullptr;
  }
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
    SetError(error, path + ": not a readable image: " + stbi_failure_reason());
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    SetError(error, path + ": image is " + std::to_string(w) + "x" + std::to_string(h) +
                        ", larger than the " + std::to_string(kMaxImageSide) + "x" +
                        std::to_string(kMaxImageSide) + " limit");
    return nullptr;
  }
  auto tex = std::make_shared<Texture>();
  tex->width = w;
  tex->height = h;
  tex->version = 1;
  tex->source = path;
  // A picture with no alpha at all (grey or colour, a palette without transparency) is opaque
  // throughout, known before it is decoded.
  if (channels == 1 || channels == 3) {
    tex->opaqueFirst = 0;
    tex->opaqueLast = h - 1;
    tex->opaqueKnown = true;
    tex->inkX0 = tex->inkY0 = tex->solidX0 = tex->solidY0 = 0;
    tex->inkX1 = tex->solidX1 = w;
    tex->inkY1 = tex->solidY1 = h;
  }
  size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  tex->name = dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
  return tex;
}

namespace {
// The source pixels each destination pixel takes along one side, and how much of each.
struct Taps {
  std::vector<int> first, count;
  std::vector<float> weight;  // count[i] of them for pixel i, from weight[start[i]]
  std::vector<size_t> start;
};

Taps TapsFor(int from, int to) {
  Taps t;
  t.first.resize(size_t(to));
  t.count.resize(size_t(to));
  t.start.resize(size_t(to));
  const double k = double(from) / double(to);
  for (int i = 0; i < to; ++i) {
    t.start[size_t(i)] = t.weight.size();
    if (k > 1) {
      // Smaller: the source span [i k, (i + 1) k), each pixel by the part of it inside.
      const double a = i * k, b = (i + 1) * k;
      const int s0 = int(std::floor(a)), s1 = std::min(from, int(std::ceil(b)));
      t.first[size_t(i)] = s0;
      t.count[size_t(i)] = s1 - s0;
      for (int s = s0; s < s1; ++s)
        t.weight.push_back(float((std::min(b, double(s + 1)) - std::max(a, double(s))) / k));
    } else {
      // Larger: between the two nearest source centres.
      const double c = (i + 0.5) * k - 0.5;
      const int s0 = std::clamp(int(std::floor(c)), 0, from - 1);
      const int s1 = std::min(s0 + 1, from - 1);
      const float f = float(std::clamp(c - s0, 0.0, 1.0));
      t.first[size_t(i)] = s0;
      t.count[size_t(i)] = s1 > s0 ? 2 : 1;
      t.weight.push_back(s1 > s0 ? 1 - f : 1.0f);
      if (s1 > s0) t.weight.push_back(f);
    }
  }
  return t;
}
}  // namespace

void ResamplePixels(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const Taps across = TapsFor(sw, dw), down = TapsFor(sh, dh);
  // One source-wide row of premultiplied colour at a time: the rows a destination row takes,
  // then the columns of that.
  std::vector<float> row(size_t(sw) * 4);
  for (int y = 0; y < dh; ++y) {
    std::fill(row.begin(), row.end(), 0.0f);
    const size_t ys = down.start[size_t(y)];
    for (int j = 0; j < down.count[size_t(y)]; ++j) {
      const float w = down.weight[ys + size_t(j)];
      const uint8_t* p = src + size_t(down.first[size_t(y)] + j) * size_t(sw) * 4;
      for (int x = 0; x < sw; ++x, p += 4) {
        const float a = p[3] * w;
        float* r = &row[size_t(x) * 4];
        r[0] += p[0] * a;
        r[1] += p[1] * a;
        r[2] += p[2] * a;
        r[3] += a;
      }
    }
    uint8_t* out = dst + size_t(y) * size_t(dw) * 4;
    for (int x = 0; x < dw; ++x, out += 4) {
      float c[4] = {0, 0, 0, 0};
      const size_t xs = across.start[size_t(x)];
      for (int i = 0; i < across.count[size_t(x)]; ++i) {
        const float w = across.weight[xs + size_t(i)];
        const float* r = &row[size_t(across.first[size_t(x)] + i) * 4];
        c[0] += r[0] * w;
        c[1] += r[1] * w;
        c[2] += r[2] * w;
        c[3] += r[3] * w;
      }
      if (c[3] <= 0) {
        out[0] = out[1] = out[2] = out[3] = 0;
        continue;
      }
      for (int k = 0; k < 3; ++k) out[k] = uint8_t(std::min(255.0f, c[k] / c[3] + 0.5f));
      out[3] = uint8_t(std::min(255.0f, c[3] + 0.5f));
    }
  }
}

bool WritePng(const std::string& path, int w, int h, const uint8_t* rgba) {
  if (w <= 0 || h <= 0 || !rgba || path.empty()) return false;
  // Encoded in memory first: stb's own file writer cannot tell a full disk from success.
  std::vector<uint8_t> png;
  auto append = [](void* to, void* data, int size) {
    auto* bytes = static_cast<const uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(to)->insert(static_cast<std::vector<uint8_t>*>(to)->end(),
                                                   bytes, bytes + size);
  };
  if (stbi_write_png_to_func(append, &png, w, h, 4, rgba, w * 4) == 0) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return (std::fclose(f) == 0) && written;
}

}  // namespace sw
