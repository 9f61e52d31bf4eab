// Turning the indexed framebuffer into ARGB8888 host pixels through the palette.
#include "platform/graphics/present.h"

#include <algorithm>

namespace platform {

uint32_t palette_to_argb(uint32_t value) {
  uint32_t r = dac_to_8bit(value), g = dac_to_8bit(value >> 8), b = dac_to_8bit(value >> 16);
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void convert_frame(const Framebuffer& fb, const std::array<uint32_t, 16>& palette, std::span<uint32_t> out) {
  std::array<uint32_t, 16> lut;
  for (size_t i = 0; i < lut.size(); ++i) lut[i] = palette_to_argb(palette[i]);
  size_t n = std::min(out.size(), fb.pixels.size());
  const uint8_t* src = fb.pixels.data();
  uint32_t* dst = out.data();
  for (size_t i = 0; i < n; ++i) dst[i] = lut[src[i] & 15];
}

}  // namespace platform
