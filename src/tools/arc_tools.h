// The arc, pie and square spiral tools: figures around the focus point.
#pragma once

#include <cstdint>

namespace tools {

// The arc (fill_type 1) or the filled pie (any other value) of an ellipse centred on the focus
// point, defined by three further left presses anywhere on the screen: the bounding box, the
// start ray, the end ray. Stays in a loop of its own until the figure is finished or Esc gives
// it up.
void draw_arc(int16_t fill_type);

// The square around the focus point with one corner at logical (x, y), the others that point
// turned by 90, 180 and 270 degrees; in the current colour and line style.
void sqx(int16_t x, int16_t y);

}  // namespace tools
