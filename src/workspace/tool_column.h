// The tool column: eight tool buttons and the shape box that previews the current tool.
#pragma once

#include <cstdint>

namespace workspace {

void draw_menu();
void draw_1stbox();
int16_t get_shape(int16_t h, int16_t v);
void update_shapebox(int16_t type);

}  // namespace workspace
