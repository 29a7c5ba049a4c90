// Draws the engine's DrawList with SDL_Renderer, on screen or into a PNG for headless
// screenshots.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/draw_list.h"

namespace sw {

// The largest aspectW:aspectH rectangle centred in a window (the game's 9:16 picture with black
// bars). Degenerate aspects give the whole window.
SDL_Rect FitViewport(int windowW, int windowH, int aspectW, int aspectH);

class SdlRenderer {
 public:
  explicit SdlRenderer(SDL_Renderer* renderer);
  ~SdlRenderer();
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Clears the whole target black, fills `viewport` with the list's clear colour and draws the
  // quads in order, mapping the list's screenWidth x screenHeight pixels onto `viewport`.
  void Draw(const DrawList& list, SDL_Rect viewport);

  // The engine's textures that have a copy here (each may have copies at several sizes).
  size_t CachedTextureCount() const { return cache_.size(); }
  // The copies of every texture together.
  size_t UploadCount() const;

  // A texture not drawn for this many frames gives its GPU copy back; a picture from a file
  // that takes a megabyte or more to decode keeps it ten times as long (the sky out of sight
  // during a dive: decoding it again would cost the frame and many times its copy's memory).
  static constexpr uint64_t kEvictAfterFrames = 120;
  static constexpr uint64_t kLargeDecode = 1 << 20;

 private:
  // A copy of a texture, at the size the screen draws it: drawn one to one, a copy is a copy
  // and not a resampling every frame (and far smaller where the screen is).
  struct Upload {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint64_t version = 0;
    uint64_t lastUsed = 0;
    bool opaque = false;  // its blend mode is none (drawn as an opaque quad), not blend
  };
  struct Cached {
    std::vector<Upload> uploads;
    // The sizes it was drawn at in the last frame it was drawn, and in this one.
    std::vector<std::pair<int, int>> wantedBefore, wantedNow;
    uint64_t wantedFrame = 0;
    uint64_t keepFrames = kEvictAfterFrames;
  };
  Upload* UploadFor(const Texture& tex, int wantW, int wantH);
  void Evict();

  SDL_Renderer* renderer_;
  std::unordered_map<uint64_t, Cached> cache_;
  uint64_t frame_ = 0;
};

// Draws `list` with the software renderer into RGBA8 rows, top to bottom, of its screen size.
bool RenderToPixels(const DrawList& list, std::vector<uint8_t>* rgba, std::string* error);

// Draws `list` into an RGBA picture of its screen size with the software renderer (no display
// needed) and writes it as PNG.
bool RenderToPng(const DrawList& list, const std::string& path, std::string* error);

}  // namespace sw
