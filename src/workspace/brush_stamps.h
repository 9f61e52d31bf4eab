// The five brush stamps, which the brush tool paints and the brush dialog shows in its cells.
#pragma once

#include <cstdint>

namespace workspace {

// One stamp of `shape` (1..5, anything else draws nothing) at (midx, midy), half-size bsize.
void draw_paint(int16_t midx, int16_t midy, int16_t shape);

// The stamps, in the current colour and the library's current coordinates; the colour is kept.
void draw_star(int16_t x, int16_t y);                          // five pixels, a plus sign
void draw_slash(int16_t x, int16_t y, int16_t len);            // three lines down to the right
void draw_backslash(int16_t x, int16_t y, int16_t len);        // three lines down to the left
void draw_ellipse(int16_t midx, int16_t midy, int16_t size);   // a filled circle of radius size
void draw_square(int16_t midx, int16_t midy, int16_t size);    // a filled square, 2 size + 1 wide

}  // namespace workspace
