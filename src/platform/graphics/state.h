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

// The VGA's default 16-colour palette (0x00BBGGRR, 6-bit channels).
inline constexpr std::array<uint32_t, 16> k_default_palette = {
    0x000000, 0x2A0000, 0x002A00, 0x2A2A00, 0x00002A, 0x2A002A, 0x00152A, 0x2A2A2A,
    0x151515, 0x3F1515, 0x153F15, 0x3F3F15, 0x15153F, 0x3F153F, 0x153F3F, 0x3F3F3F};

struct GraphicsState {
  bool graphics_mode = false;
  Framebuffer fb;
  std::array<uint32_t, 16> palette = k_default_palette;
  // Bumped on every change of the framebuffer or palette, so a backend presents only when needed.
  uint64_t frame_generation = 0;
  uint64_t palette_generation = 0;

  uint8_t color = 15;
  xycoord origin{};        // physical position of view (0, 0)
  xycoord position{};      // current position, view coordinates
  uint16_t linestyle = 0xFFFF;
  bool fill_solid = true;
  FillMask fillmask{};
  rccoord text_position{};
  uint8_t text_color = 15;
};

}  // namespace platform
