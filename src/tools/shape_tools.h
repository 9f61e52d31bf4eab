// The drawing press: what a left press in the drawing area does for each tool.
#pragma once

#include <cstdint>

#include "globals/tool_code.h"

namespace tools {

// One drawing press with the current tool `type` at physical (h, v). `lb` is the main loop's
// left button of this pass; the arc and pie tools clear it.
void drawing_press(globals::Tool type, int16_t h, int16_t v, int16_t& lb);

}  // namespace tools
