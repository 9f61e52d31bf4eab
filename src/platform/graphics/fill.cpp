// The graphics library's flood fill: a boundary fill by row spans through the fill mask.
//
// The region is the 4-connected set of pixels around the start whose colour is not the boundary
// colour, taken from the screen as it was before the fill: every pixel is tested once and marked
// visited, so painting (even in the boundary colour, or through a mask that leaves gaps) can
// neither stop the fill early nor make it run forever.
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/graphics/private/library.h"

namespace platform {

namespace {

struct Seed {
  int16_t x, y;
};

struct FloodFill {
  Framebuffer& fb;
  uint8_t boundary;
  raster::Plotter& plot;
  std::vector<uint8_t> visited;
  std::vector<Seed> seeds;

  bool open(int x, int y) const { return fb.row(y)[x] != boundary && !visited[static_cast<size_t>(y) * raster::k_w + x]; }

  // Pushes one seed for every run of open pixels of row y within x_left..x_right.
  void scan(int y, int x_left, int x_right) {
    if (y < 0 || y >= raster::k_h) return;
    const uint8_t* row = fb.row(y);
    const uint8_t* seen = visited.data() + static_cast<size_t>(y) * raster::k_w;
    int x = x_left;
    while (x <= x_right) {
      while (x <= x_right && (row[x] == boundary || seen[x])) ++x;
      if (x > x_right) break;
      seeds.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y)});
      while (x <= x_right && row[x] != boundary && !seen[x]) ++x;
    }
  }

  void run(int x0, int y0) {
    seeds.push_back({static_cast<int16_t>(x0), static_cast<int16_t>(y0)});
    while (!seeds.empty()) {
      Seed s = seeds.back();
      seeds.pop_back();
      int y = s.y;
      if (!open(s.x, y)) continue;
      const uint8_t* row = fb.row(y);
      uint8_t* seen = visited.data() + static_cast<size_t>(y) * raster::k_w;
      int left = s.x, right = s.x;
      while (left > 0 && row[left - 1] != boundary && !seen[left - 1]) --left;
      while (right < raster::k_w - 1 && row[right + 1] != boundary && !seen[right + 1]) ++right;
      std::fill(seen + left, seen + right + 1, uint8_t{1});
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
  if (!raster::on_screen(px, py) || g.fb.row(py)[px] == border) {
    gfx::finish(m, 0);
    return 0;
  }
  FloodFill fill{g.fb, border, p, std::vector<uint8_t>(static_cast<size_t>(raster::k_w) * raster::k_h), {}};
  fill.run(px, py);
  gfx::finish(m, p.written);
  return 1;
}

}  // namespace platform
