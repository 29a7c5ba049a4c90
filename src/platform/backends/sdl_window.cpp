#include "platform/backends/sdl_window.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/device/text_entry.h"

namespace sw {

// The order matters: an explicit request is settled before any fact about the machine is looked
// at, and the first failing fact supplies the reason reported. Any other value of `asked` is
// treated like an empty one.
GpuVerdict JudgeGpu(const GpuFacts& f) {
  if (f.asked == "software") return {false, "SEAWARD_RENDERER=software"};
  if (f.asked == "accelerated") return {true, ""};
  if (!f.windowingDriver) return {false, "no display hardware behind this video driver"};
  if (f.mesaForcedSoftware) return {false, "LIBGL_ALWAYS_SOFTWARE is set"};
  if (!f.gpuDevice) return {false, "no graphics device"};
  return {true, ""};
}

// Matches substrings because drivers surround the name with further details. An empty string
// matches nothing, so a renderer that doesn't use OpenGL is kept.
bool IsSoftwareRasterizer(const std::string& glRenderer) {
  // Mesa's and others' CPU rasterisers, as their GL_RENDERER strings name them.
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader",
                           "Microsoft Basic Render"})
    if (glRenderer.find(name) != std::string::npos) return true;
  return false;
}

namespace {

#ifndef __EMSCRIPTEN__
// What this machine offers, for JudgeGpu. A graphics processor shows itself as a device node
// (a DRM card or render node, or NVIDIA's own); where there is none, OpenGL can only be Mesa
// rasterising on the processor, which costs libLLVM's memory and a quarter of a core to show
// what the software renderer draws in a few milliseconds.
GpuFacts LookAtMachine() {
  // Must run after SDL's video subsystem is up, since the current driver is null before that and
  // would count as no display.
  GpuFacts f;
  if (const char* r = std::getenv("SEAWARD_RENDERER")) f.asked = r;
  const char* driver = SDL_GetCurrentVideoDriver();
  f.windowingDriver = driver && std::strcmp(driver, "dummy") != 0 &&
                      std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "evdev") != 0;
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // Set but empty, or "0", counts as not forced.
  f.mesaForcedSoftware = forced && *forced && std::strcmp(forced, "0") != 0;
#if defined(__linux__) && !defined(__ANDROID__)
  std::error_code ec;
  f.gpuDevice = std::filesystem::exists("/dev/nvidia0", ec);
  // A missing /dev/dri sets `ec`, which skips the loop; increment(ec) likewise ends it on an error
  // instead of throwing.
  for (auto it = std::filesystem::directory_iterator("/dev/dri", ec);
       !ec && !f.gpuDevice && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // rfind at position 0 is a prefix test: "renderD128" and "card0" pass, "by-path" does not.
    f.gpuDevice = name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0;
  }
#else
  f.gpuDevice = true;  // other systems draw through their own drivers
#endif
  return f;
}
#endif

// The OpenGL renderer's name for an SDL renderer using OpenGL, else empty.
std::string GlRendererName(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  // Comparing six characters also accepts SDL's "opengles" and "opengles2" renderers.
  if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6))
    return {};
  using GetString = const unsigned char* (*)(unsigned);
  // Looked up at run time, so this code needs no OpenGL headers or linking. The query needs a
  // current context, which is why Open asks right after creating the renderer.
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = get ? get(kGlRenderer) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

SDL_Window* MakeWindow(const char* title, int w, int h) {
  return SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
}

SDL_Renderer* MakeSoftwareRenderer(SDL_Window* window) {
  // Straight into the window's own pixels (X11 shared memory), not through a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* r =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
  // A second try without vsync, in case the first was refused because of it.
  return r ? r : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

SDL_Rect PictureViewport(int windowW, int windowH) {
  if (windowW <= 0 || windowH <= 0) return SDL_Rect{0, 0, 0, 0};
  // Shapes are compared by cross-multiplying in 64 bits, which avoids both rounding and int
  // overflow. 1600x1600 is too wide (25600 > 14400) and gets 900x1600 at x = 350; 900x2000 lies
  // between the limits and is filled whole; 900x2400 is too tall (18900 < 21600) and gets 900x2100
  // at y = 150.
  const int64_t w = windowW, h = windowH;
  if (w * kPictureAspectH > h * kPictureAspectW)
    return FitViewport(windowW, windowH, kPictureAspectW, kPictureAspectH);
  if (w * kTallestPictureH < h * kTallestPictureW)
    return FitViewport(windowW, windowH, kTallestPictureW, kTallestPictureH);
  return SDL_Rect{0, 0, windowW, windowH};
}

Vec2 RendererToPicture(float x, float y, SDL_Rect viewport) {
  // With a 900x1600 viewport at x = 350, renderer point (800, 400) becomes (450, 1200). Points on
  // the bars are not clamped, so they fall below zero or beyond the picture's size.
  return Vec2{x - viewport.x, viewport.h - (y - viewport.y)};
}

Vec2 WindowToRenderer(float x, float y, int windowW, int windowH, int outputW, int outputH) {
  // An 800-point window with 1600 pixels of output gives a scale of 2. A window without size keeps
  // a scale of 1 rather than dividing by zero.
  const float sx = windowW > 0 ? static_cast<float>(outputW) / windowW : 1.0f;
  const float sy = windowH > 0 ? static_cast<float>(outputH) / windowH : 1.0f;
  return Vec2{x * sx, y * sy};
}

const char* GameKeyName(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE:
      return "Space";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "Return";
    case SDLK_UP:
      return "Up";
    case SDLK_DOWN:
      return "Down";
    case SDLK_LEFT:
      return "Left";
    case SDLK_RIGHT:
      return "Right";
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:  // Android's back button
      return "Escape";
    case SDLK_p:
      return "P";
    case SDLK_TAB:
      return "Tab";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return "Shift";
    default:
      return nullptr;
  }
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const char* title, int w, int h, std::string* report) {
  auto say = [&](const std::string& line) {
    if (!report) return;
    if (!report->empty()) *report += "\n";
    *report += line;
  };
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Without a display SDL would quietly fall back to its offscreen driver and the game would run
  // where nobody can see it. Only a driver asked for by name (tests, CI) may draw nowhere.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool chosen = asked && *asked;
  auto set = [](const char* var) {
    const char* v = SDL_getenv(var);
    return v && *v;
  };
  const char* kNoDisplay =
      "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset): play with "
      "--headless, or in a virtual display (xvfb-run)";
  if (!chosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
    say(kNoDisplay);
    return nullptr;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    say(std::string("no video: ") + SDL_GetError());
    return nullptr;
  }
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // Asked again after initialisation, because only now is it known which driver SDL settled on.
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !chosen && driver &&
      (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    say(std::string("no display to open a window on (SDL found only its ") + driver +
        " driver): play with --headless, or in a virtual display (xvfb-run)");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
#endif
#ifdef __EMSCRIPTEN__
  const GpuVerdict gpu{true, ""};  // the browser's WebGL
#else
  const GpuVerdict gpu = JudgeGpu(LookAtMachine());
#endif
  SDL_Window* window = MakeWindow(title, w, h);
  if (!window) {
    say(std::string("cannot open a window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_Renderer* renderer = nullptr;
  std::string why = gpu.why;
  if (gpu.real) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Saved at once, before later SDL calls can replace the error text.
    if (!renderer) why = SDL_GetError();
    const std::string gl = renderer ? GlRendererName(renderer) : std::string();
    if (!renderer || IsSoftwareRasterizer(gl)) {
      // No processor of its own after all: a fresh window without OpenGL lets its library go.
      if (renderer) why = "OpenGL draws on " + gl;
      // The renderer goes before the window it draws into.
      if (renderer) SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      SDL_DestroyWindow(window);
      window = MakeWindow(title, w, h);
      if (!window) {
        say(std::string("cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
      }
    }
  }
  if (!renderer) renderer = MakeSoftwareRenderer(window);
  if (!renderer) {
    say(std::string("cannot create a renderer: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_RendererInfo info{};
  // Judged by the renderer actually obtained, so every route to software drawing is reported,
  // including one requested by name.
  if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
    say("no hardware renderer" + (why.empty() ? std::string() : " (" + why + ")") +
        ": drawing with the software renderer");
  }
  // The constructor is private, so make_unique cannot reach it. From here the destructor does the
  // cleanup that the failure paths above do by hand.
  std::unique_ptr<SdlWindow> win(new SdlWindow());
  win->window_ = window;
  win->renderer_ = renderer;
  win->drawer_ = std::make_unique<SdlRenderer>(renderer);
  SDL_Rect vp = win->Viewport();
  // Starts the pointer mid-picture, so there is a sensible position before any mouse or touch
  // event.
  win->pointerPos_ = Vec2{vp.w * 0.5f, vp.h * 0.5f};
  return win;
}

SdlWindow::~SdlWindow() {
  drawer_.reset();  // its textures belong to the renderer
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // Balances the SDL_InitSubSystem in Open.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SDL_Rect SdlWindow::Viewport() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return PictureViewport(w, h);
}

void SdlWindow::Present(const DrawList& list) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Rect vp = PictureViewport(w, h);
  // A 900x1800 list in a 900x1600 window is scaled to 800x1600 at x = 50. A list without a size
  // keeps the normal viewport.
  if (list.screenWidth > 0 && list.screenHeight > 0 &&
      (list.screenWidth != vp.w || list.screenHeight != vp.h))
    vp = FitViewport(w, h, list.screenWidth, list.screenHeight);
  drawer_->Draw(list, vp);
  SDL_RenderPresent(renderer_);
}

Vec2 SdlWindow::WindowPointToPicture(float x, float y) const {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // Mouse positions name a whole point; aim at its centre.
  Vec2 r = WindowToRenderer(x + 0.5f, y + 0.5f, ww, wh, ow, oh);
  return RendererToPicture(r.x, r.y, Viewport());
}

Vec2 SdlWindow::TouchToPicture(float nx, float ny) const {
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  // SDL gives finger positions as fractions of the window, so the output size alone turns them
  // into pixels.
  return RendererToPicture(nx * ow, ny * oh, Viewport());
}

void SdlWindow::PointerDown(InputFrame& out, Vec2 pos) {
  pointerPos_ = pos;
  // The position is updated even when the pointer is already down, but the press is marked only on
  // the change from up to down. PointerUp mirrors this, so a release without a press marks
  // nothing.
  if (pointerDown_) return;
  pointerDown_ = true;
  out.pointerPressed = true;
}

void SdlWindow::PointerUp(InputFrame& out, Vec2 pos) {
  pointerPos_ = pos;
  if (!pointerDown_) return;
  pointerDown_ = false;
  out.pointerReleased = true;
}

// While a line of text is typed, the keys that type (Space among them) are the text's, not the
// game's; Return, Escape, Tab and the arrows still answer the panel around the field.
static bool TypedIntoTextEntry(const SDL_KeyboardEvent& k) {
  if (!TextEntry::Active()) return false;
  switch (k.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE:
    case SDLK_TAB:
    case SDLK_LEFT:
    case SDLK_RIGHT:
    case SDLK_UP:
    case SDLK_DOWN:
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return false;
    case SDLK_BACKSPACE:
      if (k.type == SDL_KEYDOWN && !TextEntry::HasField()) TextEntry::Erase();
      return true;
    default:
      return true;
  }
}

bool SdlWindow::PollInput(InputFrame& out) {
  out = InputFrame{};
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != SDL_GetWindowID(window_)) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
          out.focusLost = true;
          // The button-up may go to another window: do not leave the character crouching.
          PointerUp(out, pointerPos_);
          fingerActive_ = false;
        }
        break;
      // A touch also arrives as a synthetic mouse click; the finger events already carry it.
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (!fingerActive_) PointerDown(out, WindowPointToPicture(e.button.x, e.button.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        if (!fingerActive_) PointerUp(out, WindowPointToPicture(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || fingerActive_) break;
        pointerPos_ = WindowPointToPicture(e.motion.x, e.motion.y);
        break;
      // Only the first finger steers; others are ignored until it lifts.
      case SDL_FINGERDOWN:
        if (fingerActive_ || pointerDown_) break;
        fingerActive_ = true;
        finger_ = e.tfinger.fingerId;
        PointerDown(out, TouchToPicture(e.tfinger.x, e.tfinger.y));
        break;
      case SDL_FINGERMOTION:
        if (fingerActive_ && e.tfinger.fingerId == finger_) {
          pointerPos_ = TouchToPicture(e.tfinger.x, e.tfinger.y);
        }
        break;
      case SDL_FINGERUP:
        if (fingerActive_ && e.tfinger.fingerId == finger_) {
          fingerActive_ = false;
          PointerUp(out, TouchToPicture(e.tfinger.x, e.tfinger.y));
        }
        break;
      case SDL_TEXTINPUT:
        if (TextEntry::Active() && !TextEntry::HasField()) TextEntry::Type(e.text.text);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (TypedIntoTextEntry(e.key)) break;
        if (e.key.repeat) break;
        if (const char* name = GameKeyName(e.key.keysym.sym)) {
          out.keys.push_back(KeyEvent{name, e.type == SDL_KEYDOWN});
        }
        break;
      default:
        break;
    }
  }
  out.pointerHeld = pointerDown_;
  out.pointerPos = pointerPos_;
  out.quitRequested = quit_;
  return !quit_;
}

}  // namespace sw
