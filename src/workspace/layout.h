// The workspace's frames, the focus point and the two coordinate systems.
#pragma once

#include <cstdint>

#include "globals/globals.h"

namespace workspace {

// The drawing area in physical pixels, frame included: fixed for the 640x480 mode wherever it is
// tested, cleared or framed. Presses count only strictly inside the frame.
constexpr int16_t k_area_left = 106, k_area_top = 45, k_area_right = 632, k_area_bottom = 440;
// The focus point's start value and the place Del puts it back: the middle of the drawing area,
// (369, 242), where the core's focus point starts.
constexpr int16_t k_home_x = globals::Core{}.MX, k_home_y = globals::Core{}.MY;
// The conditional-off rectangle over the tool column: the cursor hides there while a drawing
// press is on, so the column is never drawn over by a figure's cursor image.
constexpr int16_t k_condoff_left = 10, k_condoff_top = 50, k_condoff_right = 96,
                  k_condoff_bottom = 440;

// The screen height of the current video configuration.
int16_t screen_height();
// Sets the conditional-off rectangle over the tool column.
void condoff_tool_column();

void draw_screen();
void draw_grid();
void mouse_adjust();
void set_cad_logorg();
uint8_t inXscreen(int16_t h, int16_t v);
void reset_quorlith(int16_t x, int16_t y);
// The dotted focus cross through physical (x, y), in the current colour and line style.
void draw_focus_cross(int16_t x, int16_t y);

}  // namespace workspace
