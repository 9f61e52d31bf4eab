// Brush painting: one brush stamp at a point of the drawing area, repeated at its mirror images
// around the focus point (the stamps themselves are workspace/brush_stamps.h).
#pragma once

#include <cstdint>

namespace tools {

// One stamp of `shape` at (x1, y1) relative to the focus point, and with mirror mode up to seven
// more: the point's reflections through the focus point and its axes, then the same four with x
// and y exchanged. The exchanged four are left out when |x1| passes the home focus point's
// distance to the drawing area's top (197).
void draw_paint2(int16_t x1, int16_t y1, int16_t shape);

}  // namespace tools
