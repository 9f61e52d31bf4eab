// The colour bar: sixteen swatches and the drawing-colour and border-colour boxes.
#pragma once

#include <cstdint>

namespace workspace {

void draw_color_bar();
int16_t getcolor(int16_t h);
int16_t getbordercolor();

}  // namespace workspace
