// The window: creation, and presenting the emulated screen with our cursor in its letterbox.
#include "platform/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/graphics/present.h"
#include "platform/host/message_text.h"
#include "platform/machine/machine.h"
#include "platform/present/cursor.h"
#include "platform/sdl/display_gl.h"
#include "platform/sdl/host_pointer.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_manager.h"
#include "platform/sdl/x_errors.h"

namespace platform::sdl {

namespace {
// Room for the window's title bar and frame when judging whether a scale fits the desktop.
constexpr int k_decoration_allowance = 32;

// Whether the renderer is OpenGL drawn by the CPU (Mesa's llvmpipe and the like, as in virtual
// machines and Xvfb). SDL's own software renderer then costs a fifth as much per frame.
bool is_software_gl(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  std::string_view name = info.name;
  if (name != "opengl" && name != "opengles2") return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  constexpr unsigned int k_gl_renderer = 0x1F01;
  const unsigned char* text = get_string(k_gl_renderer);
  if (text == nullptr) return false;
  std::string_view gl = reinterpret_cast<const char*>(text);
  return gl.find("llvmpipe") != std::string_view::npos || gl.find("softpipe") != std::string_view::npos ||
         gl.find("Software Rasterizer") != std::string_view::npos;
}

// For title bars and task switchers that do not take the icon from the desktop entry.
void set_window_icon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(k_window_icon_rgb), k_window_icon_size, k_window_icon_size, 24,
      k_window_icon_size * 3, SDL_PIXELFORMAT_RGB24);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

SDL_Renderer* create_software_renderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
}

// The window's renderer: the default one, unless that is OpenGL on the CPU and the user has not
// chosen a driver (SDL_RENDER_DRIVER). A display known to draw OpenGL on the CPU gets the software
// renderer straight away; elsewhere the default renderer is made and asked.
SDL_Renderer* create_renderer(SDL_Window* window) {
  bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!chosen && display_draws_gl_on_cpu(window)) return create_software_renderer(window);
  // No vsync: presenting must never block the emulated PC's pacing.
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr || chosen || !is_software_gl(renderer)) return renderer;
  SDL_DestroyRenderer(renderer);
  return create_software_renderer(window);
}
}  // namespace

int fitting_scale(int requested, int usable_w, int usable_h) {
  int scale = std::max(1, requested);
  while (scale > 1 && (usable_w < scale * k_screen_width ||
                       usable_h < scale * k_screen_height + k_decoration_allowance)) {
    --scale;
  }
  return scale;
}

int default_scale(int usable_w, int usable_h) { return fitting_scale(2, usable_w, usable_h); }

namespace {
// With no display at all SDL falls back to video drivers that show nothing. For a person that is
// no display, unless such a driver was asked for by name (as tests do).
bool shows_nothing(const char* driver) {
  if (driver == nullptr) return true;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked != nullptr && SDL_strcasecmp(asked, driver) == 0) return false;
  return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
}

// Why no window opens, on stderr (the program says its own words on standard output): the usual
// case plainly, else SDL's reason.
bool no_display(const std::string& reason) {
  std::fprintf(stderr, "quorlith: no display: %s\n", reason.c_str());
  return false;
}

std::string sdl_reason() {
  const char* error = SDL_GetError();
  return error != nullptr && *error != '\0' ? error : "SDL gave no reason";
}

bool is_set(const char* variable) {
  const char* value = SDL_getenv(variable);
  return value != nullptr && *value != '\0';
}

bool no_display_named() { return !is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY") && !is_set("SDL_VIDEODRIVER"); }

// Only a driver that shows nothing started: the display named could not be reached.
std::string unreachable_reason(const char* driver) {
  if (is_set("DISPLAY")) return "cannot open the X display " + quoted(SDL_getenv("DISPLAY")) + " (DISPLAY)";
  if (is_set("WAYLAND_DISPLAY")) {
    return "cannot connect to the Wayland display " + quoted(SDL_getenv("WAYLAND_DISPLAY")) + " (WAYLAND_DISPLAY)";
  }
  return std::string("only SDL's \"") + (driver != nullptr ? driver : "") + "\" video driver started, which shows nothing";
}

// The smallest the window may be made: below 640x480 the picture is scaled down.
constexpr int k_min_window_w = 320, k_min_window_h = 240;
}  // namespace

WindowSize window_size_for(int scale, int usable_w, int usable_h) {
  WindowSize size{k_screen_width * scale, k_screen_height * scale};
  const int room_h = usable_h - k_decoration_allowance;
  if (scale > 1 || (usable_w >= size.w && room_h >= size.h)) return size;
  // A display smaller than the screen: a window that fits, of the screen's shape.
  const Letterbox box = letterbox_for(std::max(usable_w, k_min_window_w), std::max(room_h, k_min_window_h),
                                      Scaling::sharp);
  return {box.w, box.h};
}

bool open_window(Window& w, int scale, bool fullscreen) {
  if (window_open(w)) return true;
  // Every window waits in SDL's event wait, whose wake-ups may reach it just destroyed.
  ignore_sends_to_gone_windows();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return no_display(no_display_named() ? "DISPLAY is not set" : sdl_reason());
  }
  if (const char* driver = SDL_GetCurrentVideoDriver(); shows_nothing(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return no_display(no_display_named() ? "DISPLAY is not set" : unreachable_reason(driver));
  }
  SDL_Rect usable{0, 0, k_screen_width, k_screen_height};
  bool usable_known = SDL_GetDisplayUsableBounds(0, &usable) == 0;
  if (scale <= 0) {
    scale = usable_known ? default_scale(usable.w, usable.h) : 1;
  } else if (usable_known && fitting_scale(scale, usable.w, usable.h) < scale) {
    // A window partly off the screen helps nobody; say why it is smaller than asked.
    int fits = fitting_scale(scale, usable.w, usable.h);
    std::fprintf(stderr, "quorlith: a window at --scale %d does not fit the display (%dx%d usable); using --scale %d\n",
                 scale, usable.w, usable.h, fits);
    scale = fits;
  }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    w.frame_interval_ns = 1000000000ULL / static_cast<uint64_t>(mode.refresh_rate);
  }
  // A click that focuses the window also reaches the program, as it would on the PC.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Made hidden, so that it can go fullscreen in whichever way the desktop allows before it shows.
  const WindowSize size = usable_known ? window_size_for(scale, usable.w, usable.h)
                                       : WindowSize{k_screen_width * scale, k_screen_height * scale};
  w.window = SDL_CreateWindow("Quorlith", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (w.window != nullptr) {
    SDL_SetWindowMinimumSize(w.window, k_min_window_w, k_min_window_h);
    set_window_icon(w.window);
    w.renderer = create_renderer(w.window);
  }
  if (w.renderer != nullptr) {
    SDL_RendererInfo info;
    w.software_renderer = SDL_GetRendererInfo(w.renderer, &info) == 0 && info.name != nullptr &&
                          std::string_view(info.name) == "software";
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  k_screen_width, k_screen_height);
  }
  if (w.texture == nullptr) {
    const std::string reason = sdl_reason();
    close_window(w);
    return no_display(reason);
  }
  SDL_SetTextureScaleMode(w.texture, SDL_ScaleModeNearest);
  if (fullscreen) set_fullscreen(w, true);
  SDL_ShowWindow(w.window);
  update_grab(w);
  SDL_ShowCursor(SDL_DISABLE);
  w.frame.assign(static_cast<size_t>(k_screen_width) * k_screen_height, 0xFF000000);
  w.presented.reset();
  return true;
}

void close_window(Window& w) {
  if (w.prescaled != nullptr) SDL_DestroyTexture(w.prescaled);
  w.prescaled = nullptr;
  w.prescale = 0;
  if (w.texture != nullptr) SDL_DestroyTexture(w.texture);
  if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  bool was_open = w.window != nullptr;
  w.texture = nullptr;
  w.renderer = nullptr;
  w.window = nullptr;
  w.software_renderer = false;
  w.shown = SurfaceShown{};
  w.covers_display = false;
  w.hold = PointerHold{};
  w.grab.asked = false;
  w.presented.reset();
  if (was_open || SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool window_open(const Window& w) { return w.texture != nullptr; }

bool needs_present(const Window& w, const Machine& m) {
  return window_open(w) &&
         (!w.presented || *w.presented != view_of(m) || w.overlay_presented != w.overlay.generation);
}

Letterbox current_letterbox(const Window& w) {
  int width = k_screen_width, height = k_screen_height;
  if (w.renderer != nullptr) SDL_GetRendererOutputSize(w.renderer, &width, &height);
  return letterbox_for(width, height, w.scaling);
}

namespace {
// The screen blown up pixel for pixel to `factor` times its size (made when the factor
// changes); none where the renderer cannot draw into a texture.
SDL_Texture* prescaled_screen(Window& w, int factor) {
  if (w.prescale != factor) {
    if (w.prescaled != nullptr) SDL_DestroyTexture(w.prescaled);
    w.prescaled = nullptr;
    w.prescale = factor;
    if (SDL_RenderTargetSupported(w.renderer)) {
      w.prescaled = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      k_screen_width * factor, k_screen_height * factor);
    }
    if (w.prescaled != nullptr) SDL_SetTextureScaleMode(w.prescaled, SDL_ScaleModeLinear);
  }
  if (w.prescaled == nullptr) return nullptr;
  if (SDL_SetRenderTarget(w.renderer, w.prescaled) != 0) return nullptr;
  SDL_SetTextureScaleMode(w.texture, SDL_ScaleModeNearest);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  SDL_SetRenderTarget(w.renderer, nullptr);
  return w.prescaled;
}

// The screen's texture into the box, as drawing_for says; pixel for pixel where smoothing
// cannot be had.
void draw_screen(Window& w, const Letterbox& box) {
  const Drawing drawing = drawing_for(box);
  SDL_Texture* source = w.texture;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  if (drawing.smoothed && drawing.prescale > 1) {
    if (SDL_Texture* prescaled = prescaled_screen(w, drawing.prescale)) {
      source = prescaled;
      mode = SDL_ScaleModeLinear;
    }
  } else if (drawing.smoothed) {
    mode = SDL_ScaleModeLinear;  // shrunk: smoothed down from 1x
  }
  if (source == w.texture) SDL_SetTextureScaleMode(w.texture, mode);
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  const SDL_Rect dst{box.x, box.y, box.w, box.h};
  SDL_RenderCopy(w.renderer, source, nullptr, &dst);
}
}  // namespace

void present(Window& w, const Machine& m) {
  if (!window_open(w)) return;
  PresentedView view = view_of(m);
  convert_frame(m.graphics.fb, m.graphics.palette, w.frame);
  // The cursor over the overlay, so that it still shows where it points.
  present::draw_overlay(w.overlay, w.frame);
  if (view.cursor_shown) present::draw_cursor(w.frame, view.cursor_x, view.cursor_y);
  const Letterbox box = current_letterbox(w);
  // What changed alone, where that can be done (surface_present.h); else the whole frame.
  if (!w.software_renderer || !w.presented || !present_changes(w.shown, w.window, box, w.frame)) {
    SDL_UpdateTexture(w.texture, nullptr, w.frame.data(), k_screen_width * 4);
    draw_screen(w, box);
    SDL_RenderPresent(w.renderer);
    if (w.software_renderer) note_full_present(w.shown, w.window, box, w.frame);
  }
  w.presented = view;
  w.overlay_presented = w.overlay.generation;
}

bool is_fullscreen(const Window& w) {
  if (w.window == nullptr) return false;
  return w.covers_display || (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

namespace {
// Fullscreen without a window manager: the X server itself obeys a borderless window the size
// of the display at its origin.
void cover_display(Window& w) {
  int display = std::max(0, SDL_GetWindowDisplayIndex(w.window));
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(display, &bounds) != 0) return;
  SDL_GetWindowPosition(w.window, &w.windowed_x, &w.windowed_y);
  SDL_GetWindowSize(w.window, &w.windowed_w, &w.windowed_h);
  SDL_SetWindowBordered(w.window, SDL_FALSE);
  SDL_SetWindowPosition(w.window, bounds.x, bounds.y);
  SDL_SetWindowSize(w.window, bounds.w, bounds.h);
  w.covers_display = true;
}

void uncover_display(Window& w) {
  SDL_SetWindowSize(w.window, w.windowed_w, w.windowed_h);
  SDL_SetWindowPosition(w.window, w.windowed_x, w.windowed_y);
  SDL_SetWindowBordered(w.window, SDL_TRUE);
  w.covers_display = false;
}

// Holds the pointer where it stands now (see PointerHold).
void hold_pointer(Window& w) {
  w.hold = PointerHold{};
  std::optional<HostPointer> now = query_host_pointer(w.window);
  if (!now) return;
  w.hold.active = true;
  w.hold.desktop_x = now->desktop_x;
  w.hold.desktop_y = now->desktop_y;
}
}  // namespace

void set_fullscreen(Window& w, bool fullscreen) {
  if (w.window == nullptr || fullscreen == is_fullscreen(w)) return;
  if (!fullscreen) {
    if (w.covers_display) {
      uncover_display(w);
    } else {
      SDL_SetWindowFullscreen(w.window, 0);
    }
  } else if (window_manager_does_fullscreen(w.window)) {
    SDL_SetWindowFullscreen(w.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    cover_display(w);
  }
  // Held where it stands once the switch has been asked for (SDL itself may have put it back at
  // its old place in the window, by the window's old or new geometry).
  hold_pointer(w);
  w.presented.reset();
  update_grab(w);
}

void toggle_fullscreen(Window& w) { set_fullscreen(w, !is_fullscreen(w)); }

}  // namespace platform::sdl
