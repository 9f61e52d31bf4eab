// The tool column: eight tool buttons and the shape box that previews the current tool.
#pragma once

#include <cstdint>

#include "globals/tool_code.h"

namespace workspace {

void draw_menu();
void draw_1stbox();
globals::Tool get_shape(int16_t h, int16_t v);
void update_shapebox(globals::Tool type);

}  // namespace workspace
