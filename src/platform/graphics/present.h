// Turning the indexed framebuffer into host pixels for presentation and screenshots.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/graphics/state.h"

namespace platform {

// A 6-bit DAC channel shown as 8 bits: (v << 2) | (v >> 4).
constexpr uint8_t dac_to_8bit(uint32_t v6) { return static_cast<uint8_t>(((v6 & 63) << 2) | ((v6 & 63) >> 4)); }

// 0x00BBGGRR palette value to 0xAARRGGBB (opaque).
uint32_t palette_to_argb(uint32_t value);

// Every pixel of fb through the palette into out (640 x 480 ARGB8888, rows of 640).
void convert_frame(const Framebuffer& fb, const std::array<uint32_t, 16>& palette,
                   std::span<uint32_t> out);

// The text cells' 8x16 glyph of code page 437 character `code`, a byte a row from the top, bit 7
// the leftmost pixel: for what the host draws over a presented frame in the program's own letters.
std::span<const uint8_t, 16> cell_glyph(uint8_t code);

}  // namespace platform
