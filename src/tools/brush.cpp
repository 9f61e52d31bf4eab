// Brush painting: the stamp at the press point and its mirror images around the focus point.
// Nothing is clipped here: images off the drawing area are limited by the screen only.
#include "tools/brush.h"

#include "globals/globals.h"
#include "workspace/brush_stamps.h"
#include "workspace/layout.h"

namespace tools {

namespace {

using workspace::draw_paint;

// Coordinates are 16-bit and wrap like the library's own.
int16_t neg(int16_t a) { return static_cast<int16_t>(-a); }

// In the exchanged images x1 becomes a vertical offset: past this limit those four are left out.
constexpr int16_t k_swap_limit = workspace::k_home_to_area_top;

}  // namespace

void draw_paint2(int16_t x1, int16_t y1, int16_t shape) {
  draw_paint(x1, y1, shape);
  if (!globals::core.mirror_on) return;
  draw_paint(neg(x1), neg(y1), shape);
  draw_paint(x1, neg(y1), shape);
  draw_paint(neg(x1), y1, shape);
  if (x1 < -k_swap_limit || x1 > k_swap_limit) return;
  draw_paint(y1, x1, shape);
  draw_paint(neg(y1), neg(x1), shape);
  draw_paint(y1, neg(x1), shape);
  draw_paint(neg(y1), x1, shape);
}

}  // namespace tools
