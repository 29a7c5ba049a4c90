// The desktop window: an SDL window and renderer showing the game's portrait picture (bars
// beside it on a wider window), and the mouse, touch and keyboard turned into the game's
// InputFrame.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/backends/sdl_render.h"
#include "platform/device/input_state.h"
#include "platform/render/draw_list.h"

namespace sw {

// The game's picture is portrait: 9:16 in a window as wide or wider (bars left and right), the
// whole window from there to 9:21 (a tall phone: the game shows the same width and more sky
// and sea), and 9:21 in a window taller still (bars above and below: the sea ends there).
constexpr int kPictureAspectW = 9, kPictureAspectH = 16;
constexpr int kTallestPictureW = 9, kTallestPictureH = 21;
// The picture's place in a window of `windowW` x `windowH` renderer pixels.
SDL_Rect PictureViewport(int windowW, int windowH);

// Maps a point in renderer pixels to the picture inside `viewport`: origin bottom-left, y up.
Vec2 RendererToPicture(float x, float y, SDL_Rect viewport);
// Maps a point in window coordinates (SDL's mouse units) to renderer pixels. On high-DPI screens
// the renderer has more pixels than the window has points.
Vec2 WindowToRenderer(float x, float y, int windowW, int windowH, int outputW, int outputH);
// The names the game knows keys by; null for keys the game does not use.
const char* GameKeyName(SDL_Keycode key);

// Whether the window draws through the graphics processor. What is known of the machine:
struct GpuFacts {
  std::string asked;                // SEAWARD_RENDERER: "software", "accelerated" or empty
  bool windowingDriver = true;      // a video driver with a display (not dummy or offscreen)
  bool mesaForcedSoftware = false;  // LIBGL_ALWAYS_SOFTWARE
  bool gpuDevice = true;            // a graphics device node (/dev/dri/card*, renderD*, nvidia)
};
struct GpuVerdict {
  bool real = false;
  std::string why;  // why not
};
GpuVerdict JudgeGpu(const GpuFacts& facts);
// A GL_RENDERER string naming a rasteriser that runs on the processor (Mesa's llvmpipe, ...).
bool IsSoftwareRasterizer(const std::string& glRenderer);

class SdlWindow {
 public:
  // Opens a resizable high-DPI window with a vsynced renderer: the accelerated one where there is
  // a real graphics processor, else SDL's software renderer drawing straight into the window
  // (`report` then says so and why). A machine without a graphics device, a display-less video
  // driver or OpenGL that turns out to be a processor rasteriser (llvmpipe) counts as none;
  // SEAWARD_RENDERER=software|accelerated decides instead. Null with `report` set if there is no
  // video.
  static std::unique_ptr<SdlWindow> Open(const char* title, int w, int h, std::string* report);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Drains pending events into `out` (reset first). Returns false once the player asked to
  // quit.
  bool PollInput(InputFrame& out);

  SDL_Rect Viewport() const;  // the picture in renderer pixels (PictureViewport)
  int PictureWidth() const { return Viewport().w; }
  int PictureHeight() const { return Viewport().h; }
  // Clear, draw, show: into the viewport, or, for a list of another shape (a replay recorded on
  // another screen), into the largest rect of the list's own shape that the window holds.
  void Present(const DrawList& list);

  SDL_Renderer* renderer() { return renderer_; }
  SDL_Window* window() { return window_; }

 private:
  SdlWindow() = default;
  Vec2 WindowPointToPicture(float x, float y) const;
  Vec2 TouchToPicture(float nx, float ny) const;
  void PointerDown(InputFrame& out, Vec2 pos);
  void PointerUp(InputFrame& out, Vec2 pos);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRenderer> drawer_;
  bool quit_ = false;
  bool pointerDown_ = false;
  bool fingerActive_ = false;
  SDL_FingerID finger_ = 0;
  Vec2 pointerPos_;
};

}  // namespace sw
