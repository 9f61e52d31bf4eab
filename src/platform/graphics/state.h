// The graphics library's state: framebuffer, palette and the current drawing settings.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/graphics.h"

namespace platform {

// One byte a pixel, one palette index each; rows of 640.
struct alignas(64) Framebuffer {
  std::array<uint8_t, k_screen_width * k_screen_height> pixels{};
  uint8_t* row(int y) { return pixels.data() + y * k_screen_width; }
  const uint8_t* row(int y) const { return pixels.data() + y * k_screen_width; }
};

// The current drawing settings, as setting the graphics mode leaves them. A session snapshot
// carries them whole (platform/session/snapshot.cpp names each one).
struct DrawingSettings {
  uint8_t color = 15;
  xycoord origin{};        // physical position of view (0, 0)
  xycoord position{};      // current position, view coordinates
  uint16_t linestyle = 0xFFFF;
  bool fill_solid = true;
  FillMask fillmask{};
  rccoord text_position{};
  uint8_t text_color = 15;
};

struct GraphicsState {
  bool graphics_mode = false;
  Framebuffer fb;
  std::array<uint32_t, 16> palette = k_default_palette;
  // Bumped on every change of the framebuffer or palette, so a backend presents only when needed.
  uint64_t frame_generation = 0;
  uint64_t palette_generation = 0;
  DrawingSettings settings;
};

}  // namespace platform
