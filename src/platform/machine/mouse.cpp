// The mouse driver of interrupt 0x33: the functions the program calls, and the host's input.
//
// Sections: function numbers; cursor helpers; interrupt(); host side.
#include "platform/machine/mouse.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The driver's function numbers (AX on entry).
enum class MouseFunction : uint16_t {
  reset = 0x00,
  show_cursor = 0x01,
  hide_cursor = 0x02,
  get_status = 0x03,
  set_position = 0x04,
  press_info = 0x05,
  release_info = 0x06,
  set_horizontal_limits = 0x07,
  set_vertical_limits = 0x08,
  read_motion = 0x0B,
  conditional_off = 0x10,
  set_sensitivity = 0x1A,
  get_sensitivity = 0x1B,
};

constexpr uint16_t k_reset_installed = 0xFFFF;  // AX after reset when a driver answers
constexpr MouseRect k_whole_screen{0, 0, 639, 479};
constexpr int16_t k_centre_x = 320, k_centre_y = 240;
// Motion in mickeys per pixel: 8 mickeys per 8 pixels across, 16 per 8 pixels down.
constexpr int k_mickeys_per_pixel_x = 1, k_mickeys_per_pixel_y = 2;

// Host positions and motion arrive as any int: the driver works them out in 64 bits, where no
// sum or doubling of two ints can overflow, and only then narrows them to its 16-bit state.
int16_t clamp_to(int64_t v, int16_t lo, int16_t hi) { return static_cast<int16_t>(std::clamp<int64_t>(v, lo, hi)); }

int16_t as_signed(uint16_t v) { return static_cast<int16_t>(v); }
uint16_t as_word(int v) { return static_cast<uint16_t>(v); }

// 16-bit counters wrap, as the driver's registers do: the sum is taken modulo 2^16 (unsigned
// arithmetic), so any delta wraps the same way the real counter would.
void add_wrapping(int16_t& counter, int64_t delta) {
  counter = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(counter) + static_cast<uint64_t>(delta)));
}

bool inside(const MouseRect& r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// --- cursor helpers -----------------------------------------------------------------------------

void clamp_cursor(MouseDriver& d) {
  d.x = clamp_to(d.x, d.limits.x1, d.limits.x2);
  d.y = clamp_to(d.y, d.limits.y1, d.limits.y2);
}

// Entering the conditional-off area hides the cursor once, like a hide call, and uses the area
// up: the next show makes the cursor visible again wherever it is.
void check_condoff(MouseDriver& d) {
  if (!d.condoff_active || !inside(d.condoff, d.x, d.y)) return;
  d.condoff_active = false;
  --d.cursor_counter;
}

void move_cursor(MouseDriver& d, int64_t x, int64_t y) {
  d.x = clamp_to(x, d.limits.x1, d.limits.x2);
  d.y = clamp_to(y, d.limits.y1, d.limits.y2);
  check_condoff(d);
}

void reset_driver(MouseDriver& d) {
  ++d.program_moves;
  d.cursor_counter = -1;
  d.limits = k_whole_screen;
  d.x = k_centre_x;
  d.y = k_centre_y;
  d.press_count = {};
  d.press_x = {};
  d.press_y = {};
  d.release_count = {};
  d.release_x = {};
  d.release_y = {};
  d.mickeys_x = 0;
  d.mickeys_y = 0;
  d.mickey_remainder_y = 0;
  d.condoff_active = false;
  d.condoff = {};
}

// Functions 5 and 6: the button's state now, its count since the last such call (then cleared),
// and where the last such event happened.
void report_button_event(const MouseDriver& d, Registers& regs, std::array<uint16_t, 2>& count,
                         const std::array<int16_t, 2>& ex, const std::array<int16_t, 2>& ey) {
  regs.ax = d.button_bits;
  uint16_t b = regs.bx;
  if (b >= count.size()) {  // a button this driver does not have
    regs.bx = regs.cx = regs.dx = 0;
    return;
  }
  regs.bx = count[b];
  regs.cx = as_word(ex[b]);
  regs.dx = as_word(ey[b]);
  count[b] = 0;
}

void set_limits(int16_t& lo, int16_t& hi, uint16_t a, uint16_t b) {
  lo = as_signed(a);
  hi = as_signed(b);
  if (lo > hi) std::swap(lo, hi);
}

}  // namespace

// --- interrupt 0x33 -----------------------------------------------------------------------------

void MouseDriver::interrupt(Registers& regs) {
  // Without a driver the interrupt vector leads nowhere: every register comes back as it went in
  // (so reset answers AX = 0).
  if (!installed) return;
  switch (static_cast<MouseFunction>(regs.ax)) {
    case MouseFunction::reset:
      reset_driver(*this);
      regs.ax = k_reset_installed;
      regs.bx = buttons;
      return;
    case MouseFunction::show_cursor:
      if (cursor_counter < 0) ++cursor_counter;
      condoff_active = false;
      return;
    case MouseFunction::hide_cursor:
      --cursor_counter;
      return;
    case MouseFunction::get_status:
      regs.bx = button_bits;
      regs.cx = as_word(x);
      regs.dx = as_word(y);
      return;
    case MouseFunction::set_position:
      move_cursor(*this, as_signed(regs.cx), as_signed(regs.dx));
      ++program_moves;
      return;
    case MouseFunction::press_info:
      report_button_event(*this, regs, press_count, press_x, press_y);
      return;
    case MouseFunction::release_info:
      report_button_event(*this, regs, release_count, release_x, release_y);
      return;
    case MouseFunction::set_horizontal_limits:
      set_limits(limits.x1, limits.x2, regs.cx, regs.dx);
      clamp_cursor(*this);
      check_condoff(*this);
      return;
    case MouseFunction::set_vertical_limits:
      set_limits(limits.y1, limits.y2, regs.cx, regs.dx);
      clamp_cursor(*this);
      check_condoff(*this);
      return;
    case MouseFunction::read_motion:
      regs.cx = as_word(mickeys_x);
      regs.dx = as_word(mickeys_y);
      mickeys_x = 0;
      mickeys_y = 0;
      return;
    case MouseFunction::conditional_off:
      condoff = MouseRect{as_signed(regs.cx), as_signed(regs.dx), as_signed(regs.si), as_signed(regs.di)};
      if (condoff.x1 > condoff.x2) std::swap(condoff.x1, condoff.x2);
      if (condoff.y1 > condoff.y2) std::swap(condoff.y1, condoff.y2);
      condoff_active = true;
      check_condoff(*this);  // a cursor already inside goes at once
      return;
    case MouseFunction::set_sensitivity:
      sensitivity_h = regs.bx;
      sensitivity_v = regs.cx;
      double_speed_threshold = regs.dx;
      return;
    case MouseFunction::get_sensitivity:
      regs.bx = sensitivity_h;
      regs.cx = sensitivity_v;
      regs.dx = double_speed_threshold;
      return;
  }
  // Functions this driver does not offer leave the registers as they were.
}

// --- host side ----------------------------------------------------------------------------------

void MouseDriver::host_move_to(int hx, int hy) {
  // The host pointer is absolute; its travel since the last report is the mouse's travel. The
  // first report is taken to start from where the cursor is.
  if (listener != nullptr) listener->heard_move(hx, hy);
  int64_t from_x = host_known ? host_x : x;
  int64_t from_y = host_known ? host_y : y;
  add_wrapping(mickeys_x, (hx - from_x) * k_mickeys_per_pixel_x);
  add_wrapping(mickeys_y, (hy - from_y) * k_mickeys_per_pixel_y);
  host_known = true;
  host_x = hx;
  host_y = hy;
  move_cursor(*this, hx, hy);
}

void MouseDriver::host_place(int hx, int hy) {
  if (listener != nullptr) listener->heard_place(hx, hy);
  host_known = true;
  host_x = hx;
  host_y = hy;
}

void MouseDriver::host_mickeys(int dx, int dy) {
  if (listener != nullptr) listener->heard_mickeys(dx, dy);
  add_wrapping(mickeys_x, dx);
  add_wrapping(mickeys_y, dy);
  // Vertical mickeys move the cursor half as far; the odd one is kept for the next report.
  int64_t pending_y = static_cast<int64_t>(mickey_remainder_y) + dy;
  int64_t step_y = pending_y / k_mickeys_per_pixel_y;
  mickey_remainder_y = static_cast<int>(pending_y - step_y * k_mickeys_per_pixel_y);
  move_cursor(*this, x + static_cast<int64_t>(dx) / k_mickeys_per_pixel_x, y + step_y);
}

void MouseDriver::host_button(int button, bool down) {
  if (listener != nullptr) listener->heard_button(button, down);
  if (button < 0 || button >= static_cast<int>(press_count.size())) return;
  uint16_t bit = static_cast<uint16_t>(1u << button);
  bool was_down = (button_bits & bit) != 0;
  if (down == was_down) return;  // only edges count
  if (down) {
    button_bits |= bit;
    ++press_count[button];
    press_x[button] = x;
    press_y[button] = y;
  } else {
    button_bits = static_cast<uint16_t>(button_bits & ~bit);
    ++release_count[button];
    release_x[button] = x;
    release_y[button] = y;
  }
}

}  // namespace platform
