// Presenting what changed straight into the software renderer's surface (see the header).
#include "platform/sdl/surface_present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/graphics/graphics.h"

namespace platform::sdl {

namespace {

// The first and one past the last column where two rows differ; x0 == x1 when they do not.
std::pair<int, int> changed_columns(const uint32_t* before, const uint32_t* after, int width) {
  int x0 = 0;
  while (x0 < width && before[x0] == after[x0]) ++x0;
  // The right-hand scan stops at x0, so equal rows give x0 == x1 == width, and a single differing
  // pixel at column 5 gives {5, 6}.
  int x1 = width;
  while (x1 > x0 && before[x1 - 1] == after[x1 - 1]) --x1;
  return {x0, x1};
}

// Whether the surface's pixels are 32-bit with red, green and blue where ARGB8888 has them.
bool takes_argb(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  // The alpha mask is not compared, so a surface with or without alpha passes, while a 24-bit one
  // fails on its pixel size.
  return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
}

}  // namespace

std::vector<ChangedBand> changed_bands(const uint32_t* before, const uint32_t* after, int width, int height) {
  std::vector<ChangedBand> bands;
  const size_t row_bytes = static_cast<size_t>(width) * sizeof(uint32_t);
  for (int y = 0; y < height; ++y) {
    const uint32_t* b = before + static_cast<size_t>(y) * width;
    const uint32_t* a = after + static_cast<size_t>(y) * width;
    // Only rows that differ get past this, so a band is at least one pixel wide.
    if (std::memcmp(b, a, row_bytes) == 0) continue;
    auto [x0, x1] = changed_columns(b, a, width);
    // y1 is one past the band's last changed row, so the difference counts the equal rows between.
    // After a change in row 10 (y1 = 11), row 18 leaves 7 and joins the band; row 19 leaves 8 and
    // starts another.
    if (!bands.empty() && y - bands.back().y1 < k_band_gap_rows) {
      ChangedBand& last = bands.back();
      last.x0 = std::min(last.x0, x0);
      last.x1 = std::max(last.x1, x1);
      last.y1 = y + 1;
    } else {
      bands.push_back({x0, x1, y, y + 1});
    }
  }
  // Bands are in row order, so the union takes y0 from the first and y1 from the last; only the
  // columns need a search.
  if (bands.size() > k_most_bands) {
    ChangedBand all = bands.front();
    for (const ChangedBand& band : bands) {
      all.x0 = std::min(all.x0, band.x0);
      all.x1 = std::max(all.x1, band.x1);
    }
    all.y1 = bands.back().y1;
    bands.assign(1, all);
  }
  return bands;
}

void blow_up_band(const uint32_t* frame, const ChangedBand& band, int factor, uint8_t* pixels, int pitch,
                  int left, int top) {
  const size_t out_bytes = static_cast<size_t>(band.x1 - band.x0) * factor * sizeof(uint32_t);
  for (int y = band.y0; y < band.y1; ++y) {
    const uint32_t* in = frame + static_cast<size_t>(y) * k_screen_width;
    // The pitch is in bytes and may exceed the row's pixels, so the row is found through a byte
    // pointer and the column added in pixels. With top 10 and factor 2, screen row 3 starts at
    // surface row 16.
    uint8_t* first = pixels + static_cast<ptrdiff_t>(top + y * factor) * pitch;
    auto* out = reinterpret_cast<uint32_t*>(first) + left + band.x0 * factor;
    for (int x = band.x0; x < band.x1; ++x) {
      for (int i = 0; i < factor; ++i) *out++ = in[x];
    }
    // The other rows of the square are copies of the first.
    uint8_t* row = first + static_cast<ptrdiff_t>(left + band.x0 * factor) * 4;
    for (int i = 1; i < factor; ++i) std::memcpy(row + static_cast<ptrdiff_t>(i) * pitch, row, out_bytes);
  }
}

void note_full_present(SurfaceShown& shown, SDL_Window* window, const Letterbox& box,
                       const std::vector<uint32_t>& frame) {
  // Cleared first, so that without a surface the next present_changes refuses and the caller draws
  // in full.
  shown.valid = false;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  shown.valid = true;
  shown.box = box;
  shown.surface = surface;
  shown.surface_w = surface->w;
  shown.surface_h = surface->h;
  // This copy is what the next present_changes compares against.
  shown.frame = frame;
}

bool present_changes(SurfaceShown& shown, SDL_Window* window, const Letterbox& box,
                     const std::vector<uint32_t>& frame) {
  if (!shown.valid || shown.box.x != box.x || shown.box.y != box.y || shown.box.w != box.w || shown.box.h != box.h) {
    return false;
  }
  const Drawing drawing = drawing_for(box);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // blow_up_band does no clipping, so the box must lie wholly inside the surface before anything
  // is written.
  if (drawing.smoothed || surface == nullptr || surface != shown.surface || surface->w != shown.surface_w ||
      surface->h != shown.surface_h || !takes_argb(surface) || box.x < 0 || box.y < 0 ||
      box.x + box.w > surface->w || box.y + box.h > surface->h) {
    return false;
  }
  std::vector<ChangedBand> bands = changed_bands(shown.frame.data(), frame.data(), k_screen_width, k_screen_height);
  if (bands.empty()) return true;
  // A failed lock returns before shown.frame is touched.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  std::vector<SDL_Rect> rects;
  const int factor = drawing.prescale;
  for (const ChangedBand& band : bands) {
    blow_up_band(frame.data(), band, factor, static_cast<uint8_t*>(surface->pixels), surface->pitch, box.x, box.y);
    // Surface coordinates: at factor 2 and box.x 100, columns 10 to 20 become x 120, width 20.
    rects.push_back({box.x + band.x0 * factor, box.y + band.y0 * factor, (band.x1 - band.x0) * factor,
                     (band.y1 - band.y0) * factor});
    for (int y = band.y0; y < band.y1; ++y) {
      const size_t at = static_cast<size_t>(y) * k_screen_width + static_cast<size_t>(band.x0);
      // Pixels outside the band's columns already match, so copying these alone brings shown.frame
      // level with frame.
      std::memcpy(shown.frame.data() + at, frame.data() + at, static_cast<size_t>(band.x1 - band.x0) * sizeof(uint32_t));
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // On failure the caller's full presentation redraws everything and records it anew.
  return SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size())) == 0;
}

}  // namespace platform::sdl
