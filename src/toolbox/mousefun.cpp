// mousefun: each mouse operation loads the registers, raises interrupt 0x33 and stores the answer.
#include "toolbox/mousefun.h"

#include "platform/machine/pc.h"

namespace toolbox {

namespace {

// Wraps the mouse driver's numbered functions as plain calls. A wrapper starts from function(),
// which puts the number in ax, adds its arguments to the other registers and passes the set to
// call_driver(). Answers come back in a separate register set and are copied out through word() or
// bit(). Nothing is kept here between calls; position, counts and cursor visibility live in the
// driver.
constexpr int k_mouse_interrupt = 0x33;

platform::Registers call_driver(platform::Registers in) {
  platform::Registers out;
  platform::int86(k_mouse_interrupt, in, out);
  return out;
}

platform::Registers function(uint16_t number) {
  platform::Registers in;
  in.ax = number;
  return in;
}

// Keeps the 16 bits and changes only the sign reading: 0xFFFF becomes -1, the status reset_mouse()
// compares with.
int16_t word(uint16_t v) { return static_cast<int16_t>(v); }
uint16_t reg(int16_t v) { return static_cast<uint16_t>(v); }
int16_t bit(uint16_t v, int n) { return static_cast<int16_t>((v >> n) & 1); }

}  // namespace

void mouse_reset(int16_t* status, int16_t* buttons) {
  platform::Registers out = call_driver(function(0));
  *status = word(out.ax);
  *buttons = word(out.bx);
}

void mouse_show() { call_driver(function(1)); }

// The driver counts hides, so two hides need two shows before the cursor returns.
void mouse_hide() { call_driver(function(2)); }

void mouse_status(int16_t* left_button, int16_t* right_button, int16_t* horz_pos, int16_t* vert_pos) {
  platform::Registers out = call_driver(function(3));
  *left_button = bit(out.bx, 0);
  *right_button = bit(out.bx, 1);
  *horz_pos = word(out.cx);
  *vert_pos = word(out.dx);
}

void mouse_setpos(int16_t horizontal, int16_t vertical) {
  platform::Registers in = function(4);
  in.cx = reg(horizontal);
  in.dx = reg(vertical);
  call_driver(in);
}

// Reading a button's press count also clears it in the driver, which is why getkey_or_mouse() and
// draw_arc() call this once beforehand to discard old presses. Any nonzero button takes its status
// from bit 1.
void mouse_press(int16_t button, int16_t* status, int16_t* presses, int16_t* horz_pos, int16_t* vert_pos) {
  platform::Registers in = function(5);
  in.bx = reg(button);
  platform::Registers out = call_driver(in);
  *status = button == 0 ? bit(out.ax, 0) : bit(out.ax, 1);
  *presses = word(out.bx);
  *horz_pos = word(out.cx);
  *vert_pos = word(out.dx);
}

void mouse_sethorz(int16_t horz_min, int16_t horz_max) {
  platform::Registers in = function(7);
  in.cx = reg(horz_min);
  in.dx = reg(horz_max);
  call_driver(in);
}

void mouse_setvert(int16_t vert_min, int16_t vert_max) {
  platform::Registers in = function(8);
  in.cx = reg(vert_min);
  in.dx = reg(vert_max);
  call_driver(in);
}

// Counts are signed and relative to the previous call, so a caller wanting total travel must add
// them up.
void mouse_motion(int16_t* horz_mickeys, int16_t* vert_mickeys) {
  platform::Registers out = call_driver(function(0x0B));
  *horz_mickeys = word(out.cx);
  *vert_mickeys = word(out.dx);
}

void mouse_condoff(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::Registers in = function(0x10);
  in.cx = reg(x1);
  in.dx = reg(y1);
  in.si = reg(x2);
  in.di = reg(y2);
  call_driver(in);
}

void mouse_setsensitivity(int16_t horz, int16_t vert, int16_t threshold) {
  platform::Registers in = function(0x1A);
  in.bx = reg(horz);
  in.cx = reg(vert);
  in.dx = reg(threshold);
  call_driver(in);
}

uint8_t reset_mouse() {
  int16_t status = 0, buttons = 0;
  mouse_reset(&status, &buttons);
  return (status == -1 && buttons == 2) ? 1 : 0;
}

}  // namespace toolbox
