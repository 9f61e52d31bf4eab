// The graphics library's flood fill: a boundary fill by row spans through the fill mask.
//
// The region is the 4-connected set of pixels around the start whose colour is not the boundary
// colour, taken from the screen as it was before the fill: the boundary pixels are noted once at
// the start and every pixel taken is marked visited, so painting (even in the boundary colour, or
// through a mask that leaves gaps) can neither stop the fill early nor make it run forever.
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/private/library.h"

namespace platform {

namespace {

struct Seed {
  int16_t x, y;
};

// `blocked` holds 1 for a pixel of the boundary colour or one already taken into the region, 0
// for an open pixel; runs are found with memchr, which the C library does many bytes at a time.
struct FloodFill {
  std::unique_ptr<uint8_t[]> blocked;
  raster::Plotter& plot;
  std::vector<Seed> seeds;

  FloodFill(const Framebuffer& fb, uint8_t boundary, raster::Plotter& p)
      : blocked(std::make_unique_for_overwrite<uint8_t[]>(fb.pixels.size())), plot(p) {
    const uint8_t* src = fb.pixels.data();
    uint8_t* dst = blocked.get();
    for (size_t i = 0; i < fb.pixels.size(); ++i) dst[i] = src[i] == boundary;
    seeds.reserve(1024);
  }

  uint8_t* row(int y) { return blocked.get() + static_cast<size_t>(y) * raster::k_w; }

  // Pushes one seed for every run of open pixels of row y within x_left..x_right.
  void scan(int y, int x_left, int x_right) {
    if (y < 0 || y >= raster::k_h) return;
    uint8_t* b = row(y);
    uint8_t* end = b + x_right + 1;
    uint8_t* at = b + x_left;
    while (at < end) {
      at = static_cast<uint8_t*>(std::memchr(at, 0, static_cast<size_t>(end - at)));
      if (at == nullptr) return;
      seeds.push_back({static_cast<int16_t>(at - b), static_cast<int16_t>(y)});
      uint8_t* stop = static_cast<uint8_t*>(std::memchr(at, 1, static_cast<size_t>(end - at)));
      at = stop == nullptr ? end : stop;
    }
  }

  void run(int x0, int y0) {
    seeds.push_back({static_cast<int16_t>(x0), static_cast<int16_t>(y0)});
    while (!seeds.empty()) {
      Seed s = seeds.back();
      seeds.pop_back();
      int y = s.y;
      uint8_t* b = row(y);
      if (b[s.x]) continue;
      int left = s.x;
      while (left > 0 && !b[left - 1]) --left;
      auto* stop = static_cast<uint8_t*>(std::memchr(b + s.x, 1, static_cast<size_t>(raster::k_w - s.x)));
      int right = (stop == nullptr ? raster::k_w : static_cast<int>(stop - b)) - 1;
      std::memset(b + left, 1, static_cast<size_t>(right - left + 1));
      scan(y - 1, left, right);
      scan(y + 1, left, right);
      plot.span(y, left, right);
    }
  }
};

}  // namespace

int16_t _floodfill(int16_t x, int16_t y, int16_t boundary) {
  Machine& m = machine();
  GraphicsState& g = m.graphics;
  raster::Plotter p = gfx::plotter(g);
  int px = gfx::phys_x(g, x), py = gfx::phys_y(g, y);
  uint8_t border = gfx::clamp_color(boundary);
  if (!raster::on_screen(px, py) || std::as_const(g.fb).row(py)[px] == border) {
    gfx::finish(m, 0);
    return 0;
  }
  FloodFill fill(g.fb, border, p);
  fill.run(px, py);
  gfx::finish(m, p.written);
  return 1;
}

}  // namespace platform
