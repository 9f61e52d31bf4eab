// getkey: one key as a 16-bit code (extended keys as scan code x 256), optionally from the mouse.
#pragma once

#include <cstdint>

namespace toolbox {

struct GetkeyState {
  int16_t mouse_flag = 0;  // 0 not yet tested, 1 a driver answered, -1 none
};
extern GetkeyState getkey_state;

uint16_t getkey();
// The next key, or mouse motion as arrow keys, a left press as Enter, a right press as Esc.
uint16_t getkey_or_mouse();

}  // namespace toolbox
