// Our own mouse cursor: an 11x16 arrow, white with a black outline, hot spot at the tip.
#pragma once

#include <cstdint>
#include <span>

namespace platform::present {

inline constexpr int k_cursor_width = 11;
inline constexpr int k_cursor_height = 16;

// Draws the arrow with its tip at screen pixel (x, y) into a 640x480 ARGB frame, clipped at the
// frame's edges. The frame is a copy for presentation, never the emulated framebuffer.
void draw_cursor(std::span<uint32_t> frame, int x, int y);

}  // namespace platform::present
