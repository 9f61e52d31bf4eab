// Brush painting: one brush stamp at a point of the drawing area, repeated at its mirror images
// around the focus point, and the five stamps themselves.
#pragma once

#include <cstdint>

namespace tools {

// One stamp of `shape` at (x1, y1) relative to the focus point, and with mirror mode up to seven
// more: the point's reflections through the focus point and its axes, then the same four with x
// and y exchanged. The exchanged four are left out when |x1| passes the home focus point's
// distance to the drawing area's top (197).
void draw_paint2(int16_t x1, int16_t y1, int16_t shape);
// One stamp of `shape` (1..5, anything else draws nothing) at (midx, midy), half-size bsize.
void draw_paint(int16_t midx, int16_t midy, int16_t shape);

// The stamps, in the current colour and the library's current coordinates; the colour is kept.
void draw_star(int16_t x, int16_t y);                          // five pixels, a plus sign
void draw_slash(int16_t x, int16_t y, int16_t len);            // three lines down to the right
void draw_backslash(int16_t x, int16_t y, int16_t len);        // three lines down to the left
void draw_ellipse(int16_t midx, int16_t midy, int16_t size);   // a filled circle of radius size
void draw_square(int16_t midx, int16_t midy, int16_t size);    // a filled square, 2 size + 1 wide

}  // namespace tools
