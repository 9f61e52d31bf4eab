// getkey: console bytes as 16-bit key codes, and mouse gestures as the keys they stand for.
#include "toolbox/getkey.h"

#include "platform/machine/pc.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"

namespace toolbox {

GetkeyState getkey_state;

namespace {

// Mickeys summed within one call before a movement counts as an arrow key.
constexpr int16_t k_horz_threshold = 30, k_vert_threshold = 20;

}  // namespace

uint16_t getkey() {
  uint16_t key = static_cast<uint16_t>(platform::getch());
  if (key == 0) key = static_cast<uint16_t>(platform::getch() * 256);
  return key;
}

uint16_t getkey_or_mouse() {
  int16_t tot_horz = 0, tot_vert = 0;
  int16_t horz = 0, vert = 0;
  int16_t presses = 0, status = 0, buttons = 0, horz_pos = 0, vert_pos = 0;

  // Presses made before the call do not count.
  mouse_press(0, &status, &presses, &horz_pos, &vert_pos);
  mouse_press(1, &status, &presses, &horz_pos, &vert_pos);

  for (;;) {
    if (getkey_state.mouse_flag == 0) {
      mouse_reset(&status, &buttons);
      getkey_state.mouse_flag = status != 0 ? 1 : -1;
    } else if (getkey_state.mouse_flag == 1) {
      mouse_motion(&horz, &vert);
      tot_horz = static_cast<int16_t>(tot_horz + horz);
      tot_vert = static_cast<int16_t>(tot_vert + vert);
      if (tot_horz < -k_horz_threshold) return key::left;
      if (tot_horz > k_horz_threshold) return key::right;
      if (tot_vert < -k_vert_threshold) return key::up;
      if (tot_vert > k_vert_threshold) return key::down;
      mouse_press(0, &status, &presses, &horz_pos, &vert_pos);
      if (presses != 0) return key::enter;
      mouse_press(1, &status, &presses, &horz_pos, &vert_pos);
      if (presses != 0) return key::esc;
    }
    if (platform::kbhit()) return getkey();
  }
}

}  // namespace toolbox
