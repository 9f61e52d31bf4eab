// The mouse driver behind software interrupt 0x33.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/input_listener.h"
#include "platform/machine/pc.h"

namespace platform {

struct MouseRect {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The resident mouse driver. The program reaches it only through interrupt 0x33 (interrupt());
// the backends feed it the host pointer (host_*).
struct MouseDriver {
  // Settings (--no-mouse, --mouse-buttons N): what reset answers.
  bool installed = true;
  uint16_t buttons = 2;

  // Driver state.
  int16_t x = 320, y = 240;            // cursor position, screen pixels
  uint16_t button_bits = 0;            // bit 0 left, bit 1 right
  int16_t cursor_counter = -1;         // visible when 0; hide lowers, show raises up to 0
  MouseRect limits{0, 0, 639, 479};
  std::array<uint16_t, 2> press_count{};
  std::array<int16_t, 2> press_x{}, press_y{};
  std::array<uint16_t, 2> release_count{};
  std::array<int16_t, 2> release_x{}, release_y{};
  int16_t mickeys_x = 0, mickeys_y = 0;   // motion since the last function 0x0B call
  bool condoff_active = false;
  MouseRect condoff{};
  uint16_t sensitivity_h = 50, sensitivity_v = 50, double_speed_threshold = 50;
  // Host side: where the host pointer was last (its deltas are the mouse's travel), and the
  // half pixel of vertical raw motion not yet turned into cursor movement.
  bool host_known = false;
  int host_x = 0, host_y = 0;
  // Bumped whenever the program puts the cursor somewhere itself (reset, set position), so a
  // backend can bring the host pointer along instead of snapping the cursor back.
  uint32_t program_moves = 0;
  int mickey_remainder_y = 0;
  InputListener* listener = nullptr;  // hears the host_* calls

  // Software interrupt 0x33: carries out the function in regs.ax, answers in regs.
  void interrupt(Registers& regs);

  // Host side.
  void host_move_to(int x, int y);     // the host pointer is at screen pixel (x, y)
  void host_mickeys(int dx, int dy);   // raw motion in mickeys
  void host_button(int button, bool down);  // 0 left, 1 right
  // The host pointer was put at (x, y) without the mouse travelling (the window brings it to the
  // cursor after the program moved the cursor): the next report's travel starts there.
  void host_place(int x, int y);
  bool cursor_visible() const { return cursor_counter >= 0; }
};

}  // namespace platform
