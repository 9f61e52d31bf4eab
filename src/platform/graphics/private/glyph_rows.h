// Drawing a raster glyph into the framebuffer: the general way, sampled back from each screen
// pixel of its turned cell, for any text vector; and upright text (vector (1,0)) row by row,
// eight glyph bits at a time. Both write the same pixels and count the same number of them.
#pragma once

#include <cstdint>

#include "platform/graphics/font_registry.h"
#include "platform/graphics/state.h"

namespace platform::glyphs {

// Unit vectors of a text vector on the screen (y down).
struct Direction {
  double ux = 1, uy = 0;  // along the text
  double dx = 0, dy = 1;  // down the cell
};

// Where the pixels of one piece of text go, and how many were written (its emulated cost); the
// rows whose pixels changed are marked.
struct Plotter {
  Framebuffer& fb;
  uint8_t color;
  uint64_t written = 0;
  uint64_t change_number = fb.changes + 1;  // of every row it changes (Framebuffer::mark_changed_as)

  void mark(long y) { fb.mark_changed_as(static_cast<int>(y), change_number); }
  void plot(long x, long y) {
    if (x < 0 || y < 0 || x >= k_screen_width || y >= k_screen_height) return;
    ++written;
    uint8_t& pixel = fb.raw_row(static_cast<int>(y))[x];
    if (pixel == color) return;
    pixel = color;
    mark(y);
  }
};

// Any direction; (ox, oy) is where the cell's top left pixel goes.
void draw_sampled(Plotter& p, const FontFace& f, const FontGlyph& g, double ox, double oy,
                  const Direction& d);

// Upright text, cell's top left at (ox, oy), clipped at the screen.
void draw_upright(Plotter& p, const FontFace& f, const FontGlyph& g, long ox, long oy);

}  // namespace platform::glyphs
