// The window and its presentation: the framebuffer through the palette, letterboxed as
// --scaling asks (scaling.h), the overlay and our cursor drawn over it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include "platform/host/presented_view.h"
#include "platform/present/overlay.h"
#include "platform/sdl/keyboard_grab.h"
#include "platform/sdl/scaling.h"
#include "platform/sdl/surface_present.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {
struct Machine;
}

namespace platform::sdl {

// The largest scale up to the one asked for whose window, with its title bar, fits the usable
// desktop; at least 1.
int fitting_scale(int requested, int usable_w, int usable_h);
// The window scale to start with when none was asked for: 2 when the usable desktop takes a
// 1280x960 window with its title bar, else 1.
int default_scale(int usable_w, int usable_h);

// The window's size at a scale (fitting_scale's): the screen's at that scale, or on a usable
// desktop smaller than 1x (with its title bar), as large as fits with the screen's shape.
struct WindowSize {
  int w = 0, h = 0;
};
WindowSize window_size_for(int scale, int usable_w, int usable_h);

// After a fullscreen switch the host pointer is held on the cursor's pixel until the user moves
// the mouse: it stands still on the desktop while the window changes under it, in steps that a
// window manager may take late and that SDL may report before they have happened (see input.cpp).
struct PointerHold {
  bool active = false;
  int desktop_x = 0, desktop_y = 0;  // where the held pointer stands on the desktop
  // Whether the window system's geometry agreed with SDL's at the last look: until it does, a
  // change may still come that SDL will not report, so the backend keeps looking.
  bool settled = false;
  uint64_t next_look_ms = 0;  // SDL ticks of the next look while unsettled
};

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  Scaling scaling = Scaling::automatic;
  // The screen blown up to a whole multiple, smoothed down from there to a box of another size
  // (drawing_for); made for the multiple the window needs, none while whole multiples do.
  SDL_Texture* prescaled = nullptr;
  int prescale = 0;
  bool software_renderer = false;   // SDL's own: a change alone is presented (surface_present.h)
  SurfaceShown shown;               // what its surface shows
  std::vector<uint32_t> frame;      // the presented frame, ARGB, 640x480
  std::optional<PresentedView> presented;  // none: the window must be drawn afresh
  present::Overlay overlay;                // drawn over each presented frame
  uint64_t overlay_presented = 0;          // the overlay's generation that the window shows
  uint64_t frame_interval_ns = 1000000000ULL / 60;
  uint32_t program_moves_seen = 0;  // the driver's count of cursor moves the program made
  // Fullscreen by covering the display ourselves, where no window manager does it; then the
  // windowed place and size to go back to.
  bool covers_display = false;
  int windowed_x = 0, windowed_y = 0, windowed_w = 0, windowed_h = 0;
  PointerHold hold;
  KeyboardGrab grab;
};

// Opens the window ("Quorlith", resizable, host cursor hidden); false when no display can be
// opened. scale 0 picks default_scale for the desktop.
bool open_window(Window& w, int scale, bool fullscreen);
void close_window(Window& w);
bool window_open(const Window& w);

// True when the screen, the palette, the cursor or the overlay differs from what the window shows.
bool needs_present(const Window& w, const Machine& m);
void present(Window& w, const Machine& m);
bool is_fullscreen(const Window& w);
void set_fullscreen(Window& w, bool fullscreen);
void toggle_fullscreen(Window& w);
// The letterbox of the window as it is now.
Letterbox current_letterbox(const Window& w);

}  // namespace platform::sdl
