// The workspace's frames, the focus point and the two coordinate systems.
#pragma once

#include <cstdint>

namespace workspace {

void draw_screen();
void draw_grid();
void mouse_adjust();
void set_cad_logorg();
uint8_t inXscreen(int16_t h, int16_t v);
void reset_quorlith(int16_t x, int16_t y);
// The dotted focus cross through physical (x, y), in the current colour and line style.
void draw_focus_cross(int16_t x, int16_t y);

}  // namespace workspace
