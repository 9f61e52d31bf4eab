// The tool column: eight tool buttons and the shape box that previews the current tool.
#pragma once

#include <cstdint>

#include "globals/tool_code.h"

namespace workspace {

// The tool buttons' colour.
constexpr int16_t k_button_fill = 8;


void draw_menu();
void draw_1stbox();
globals::Tool get_shape(int16_t h, int16_t v);
void update_shapebox(globals::Tool type);
// The filled rectangle's and the solid ellipse's icons, drawn with control _GFILLINTERIOR or
// _GBORDER in the current colour: they show the drawing colour.
void draw_solid_icons(int16_t control);

}  // namespace workspace
