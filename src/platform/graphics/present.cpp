// Turning the indexed framebuffer into ARGB8888 host pixels through the palette.
#include "platform/graphics/present.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/private/cell_font.h"

namespace platform {

uint32_t palette_to_argb(uint32_t value) {
  uint32_t r = dac_to_8bit(value), g = dac_to_8bit(value >> 8), b = dac_to_8bit(value >> 16);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// Two pixels a step: one 256-entry table of pixel pairs, built from the 16 colours per frame.
void convert_frame(const Framebuffer& fb, const std::array<uint32_t, 16>& palette, std::span<uint32_t> out) {
  std::array<uint32_t, 16> lut;
  for (size_t i = 0; i < lut.size(); ++i) lut[i] = palette_to_argb(palette[i]);
  std::array<uint32_t, 512> pairs;  // [2 * (a | b << 4)] = colour of a, then colour of b
  for (size_t p = 0; p < 256; ++p) {
    pairs[2 * p] = lut[p & 15];
    pairs[2 * p + 1] = lut[p >> 4];
  }
  size_t n = std::min(out.size(), fb.pixels.size());
  const uint8_t* src = fb.pixels.data();
  uint32_t* dst = out.data();
  size_t i = 0;
  for (; i + 1 < n; i += 2) {
    size_t p = (src[i] & 15u) | (src[i + 1] & 15u) << 4;
    std::memcpy(dst + i, &pairs[2 * p], 8);
  }
  for (; i < n; ++i) dst[i] = lut[src[i] & 15];
}

std::span<const uint8_t, 16> cell_glyph(uint8_t code) { return std::span<const uint8_t, 16>(k_cell_font[code]); }

}  // namespace platform
