// The brush shape dialog: the five brushes in a grid, a preview at the current size, the
// highlight moved by mouse or arrows, the size changed with Ctrl+Left and Ctrl+Right.
#pragma once

#include <cstdint>

namespace dialogs {

struct rect_struct {
  int16_t x1, y1, x2, y2;
};

// Runs the dialog over the screen and puts the screen back. Answers the chosen brush shape, or
// `oldshape` when cancelled or an empty cell was chosen; a size change stays in bsize either way.
int16_t get_brush_shape(int16_t oldshape);

// Four filled rectangles in c1..c4, each 2 pixels inside the one before; r ends 6 pixels inset.
void draw_newbox(rect_struct& r, int16_t c1, int16_t c2, int16_t c3, int16_t c4);
// One rectangle in the current colour: filled when `fill` is set, else its outline.
void drawrect(uint8_t fill, rect_struct& r);
// The preview of `shape` at (midx, midy) with size bsize; shapes above 5 keep the old preview.
void update_newbox(int16_t midx, int16_t midy, int16_t shape);

}  // namespace dialogs
