// Pixels the engine owns: textures (readable by pixel), sprites cut from them, and decoding.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/math.h"

namespace sw {

// An RGBA8 picture, rows top to bottom. `version` changes whenever the pixels change so that a
// backend can re-upload its copy; `id` is unique for the program run.
//
// A picture opened from a file (OpenImageFile) knows its size at once but decodes its pixels
// only when they are first needed (Need: a backend's upload, a pixel read), and may give them
// back once a backend holds its own copy (Release): they are decoded again if ever needed.
struct Texture {
  int width = 0, height = 0;
  mutable std::vector<uint8_t> rgba;  // width * height * 4, straight alpha; see Need()
  uint64_t id = 0;
  uint64_t version = 0;
  std::string name;
  std::string source;  // the file the pixels come from, for a picture decoded when needed
  // The longest run of rows whose every pixel is fully opaque, [opaqueFirst, opaqueLast] from
  // the top (empty when opaqueLast < opaqueFirst): what a drawing of it hides beneath. Known from
  // a file's header when it has no alpha, otherwise once it is first decoded.
  mutable int opaqueFirst = 0, opaqueLast = -1;
  mutable bool opaqueKnown = false;
  // The box of its pixels that are not wholly transparent, [inkX0, inkX1) x [inkY0, inkY1) from
  // the top-left, found with the opaque rows; inkX1 < 0 while not known (then all of it counts).
  mutable int inkX0 = 0, inkY0 = 0, inkX1 = -1, inkY1 = -1;
  // A box around its centre whose every pixel is fully opaque, [solidX0, solidX1) x [solidY0,
  // solidY1), as large as found with the opaque rows: what a drawing of it hides for certain
  // (the inside of a round button). Empty when none is known.
  mutable int solidX0 = 0, solidY0 = 0, solidX1 = 0, solidY1 = 0;

  Texture();
  Texture(int w, int h);
  // The pixels are in `rgba`: decoded from `source` now if they are not. False (and, once, an
  // error line naming the file) if the file no longer decodes.
  bool Need() const;
  // Gives the pixels back if they can be decoded again from `source`.
  void Release() const;
  // The pixels scaled to w x h (ResamplePixels), handed to `use` for as long as it runs: from
  // `rgba` when it holds them, else decoded from `source` for the purpose and let go after, with
  // no second copy of the whole picture on the way. False if there are no pixels to give.
  bool WithPixelsAt(int w, int h, const std::function<void(const uint8_t*)>& use) const;
  Color GetPixel(int x, int y) const;  // y counts from the top row
  void SetPixel(int x, int y, Color c);
  void Apply() {
    ++version;
    opaqueKnown = false;
    inkX1 = -1;
    solidX0 = solidX1 = 0;
  }
};

// A rectangle of a texture with a pivot, drawn at `pixelsPerUnit` pixels per world unit.
struct Sprite {
  std::string name;  // the file's base name without extension, e.g. "0walter-up"
  std::string path;  // the resource path, e.g. "Players/0walter-up"
  std::shared_ptr<Texture> texture;
  Rect rect;               // pixels within the texture, y from the top
  Vec2 pivot{0.5f, 0.5f};  // fraction of the rect, y from the bottom
  float pixelsPerUnit = 100;
  Vec2 WorldSize() const { return {rect.w / pixelsPerUnit, rect.h / pixelsPerUnit}; }
};

// Decodes a PNG (or any format stb_image reads). Returns null and sets `error` on failure.
std::shared_ptr<Texture> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error);
std::shared_ptr<Texture> LoadImageFile(const std::string& path, std::string* error);
// Opens a picture without decoding it: its size from the header and, for a PNG, every chunk's
// checksum and the end marker checked, so that a damaged or cut file is refused here with the
// file named. The pixels come at the first Need().
std::shared_ptr<Texture> OpenImageFile(const std::string& path, std::string* error);
// Scales straight-alpha RGBA8 pixels `sw` x `sh` to `dw` x `dh` (`dst` holds dw * dh * 4 bytes):
// each pixel the average of the area it covers when smaller, bilinear when larger, colours
// weighed by their alpha so that transparent pixels lend an edge no colour.
void ResamplePixels(const uint8_t* src, int sw, int sh, uint8_t* dst, int dw, int dh);

// Writes RGBA8 as PNG. Returns false on failure.
bool WritePng(const std::string& path, int w, int h, const uint8_t* rgba);

}  // namespace sw
