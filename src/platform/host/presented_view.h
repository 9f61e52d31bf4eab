// What a backend's last presentation showed, so that it presents again only when this changes:
// the framebuffer, the palette or the cursor. Shared by the window and the page.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"

namespace platform {

struct PresentedView {
  uint64_t frame_generation = 0;
  uint64_t palette_generation = 0;
  int cursor_x = 0, cursor_y = 0;
  bool cursor_shown = false;
  bool operator==(const PresentedView&) const = default;
};

inline PresentedView view_of(const Machine& m) {
  PresentedView v;
  v.frame_generation = m.graphics.frame_generation;
  v.palette_generation = m.graphics.palette_generation;
  v.cursor_shown = m.mouse.cursor_visible();
  if (v.cursor_shown) {
    v.cursor_x = m.mouse.x;
    v.cursor_y = m.mouse.y;
  }
  return v;
}

}  // namespace platform
