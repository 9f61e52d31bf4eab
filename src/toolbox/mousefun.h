// mousefun: the mouse driver's functions, each loading registers and raising interrupt 0x33.
#pragma once

#include <cstdint>

namespace toolbox {

void mouse_reset(int16_t* status, int16_t* buttons);
void mouse_show();
void mouse_hide();
void mouse_status(int16_t* left_button, int16_t* right_button, int16_t* horz_pos, int16_t* vert_pos);
void mouse_setpos(int16_t horizontal, int16_t vertical);
void mouse_press(int16_t button, int16_t* status, int16_t* presses, int16_t* horz_pos, int16_t* vert_pos);
void mouse_sethorz(int16_t horz_min, int16_t horz_max);
void mouse_setvert(int16_t vert_min, int16_t vert_max);
void mouse_motion(int16_t* horz_mickeys, int16_t* vert_mickeys);
void mouse_condoff(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void mouse_setsensitivity(int16_t horz, int16_t vert, int16_t threshold);

// The start-up test: 1 only when a driver answers and reports exactly two buttons.
uint8_t reset_mouse();

}  // namespace toolbox
