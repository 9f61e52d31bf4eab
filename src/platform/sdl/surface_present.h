// Presenting only what changed, straight into the window's surface. Where the renderer is SDL's
// software one (no GPU to draw with, as on Xvfb and remote displays) and the screen is drawn pixel
// for pixel, a whole frame costs milliseconds (blowing 640x480 up to the window's size and handing
// every pixel to the window system), which a key's answer or a cursor move would wait for. The
// rows that changed are blown up into the surface the software renderer draws on, and only they
// go to the window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/scaling.h"

struct SDL_Window;
struct SDL_Surface;

namespace platform::sdl {

// A stretch of rows where the frame changed, and the columns that changed in them: the
// half-open screen rectangle [x0, x1) x [y0, y1).
struct ChangedBand {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  bool operator==(const ChangedBand&) const = default;
};

// Changed rows close together make one band; beyond k_most_bands the whole change is one.
inline constexpr int k_band_gap_rows = 8;
inline constexpr size_t k_most_bands = 16;

// Where two frames of width x height pixels differ, top to bottom; none when they are equal.
std::vector<ChangedBand> changed_bands(const uint32_t* before, const uint32_t* after, int width, int height);

// Copies a band of frame (640 wide) into 32-bit pixels of the given pitch (bytes), each screen
// pixel a factor x factor square, the screen's top left at (left, top).
void blow_up_band(const uint32_t* frame, const ChangedBand& band, int factor, uint8_t* pixels, int pitch,
                  int left, int top);

// What the window's surface shows, as the last presentation left it.
struct SurfaceShown {
  bool valid = false;
  Letterbox box;
  SDL_Surface* surface = nullptr;
  int surface_w = 0, surface_h = 0;
  std::vector<uint32_t> frame;  // 640x480 ARGB, as shown
};

// The renderer has just presented frame in full, into box.
void note_full_present(SurfaceShown& shown, SDL_Window* window, const Letterbox& box,
                       const std::vector<uint32_t>& frame);
// Presents frame where it differs from what is shown; false when that cannot be done (nothing
// shown yet, the box or the surface changed, the box is not a whole multiple or the surface is
// not 32-bit RGB): then the caller presents in full.
bool present_changes(SurfaceShown& shown, SDL_Window* window, const Letterbox& box,
                     const std::vector<uint32_t>& frame);

}  // namespace platform::sdl
