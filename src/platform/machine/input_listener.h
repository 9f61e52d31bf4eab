// Hears the input that the backends deliver to the PC, as they deliver it: the host's record of a
// session (none unless one is installed).
#pragma once

#include <cstdint>

namespace platform {

class InputListener {
 public:
  virtual ~InputListener() = default;
  virtual void heard_move(int x, int y) = 0;          // the host pointer at screen pixel (x, y)
  virtual void heard_mickeys(int dx, int dy) = 0;     // raw motion
  virtual void heard_place(int x, int y) = 0;         // the host pointer put at (x, y), no travel
  virtual void heard_button(int button, bool down) = 0;
  virtual void heard_key(uint8_t byte, bool extended) = 0;  // a character, or 0 and this scan code
};

}  // namespace platform
