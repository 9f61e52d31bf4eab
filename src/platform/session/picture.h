// A picture read from a file, to be drawn into the drawing area.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

// Palette indices when `indexed` (its own palette of at most 16 colours), else 8-bit RGBA.
struct Picture {
  int width = 0, height = 0;
  bool indexed = false;
  std::vector<uint8_t> pixels;  // indexed: one index a pixel; else four bytes a pixel
  std::vector<std::array<uint8_t, 3>> palette;
  bool operator==(const Picture&) const = default;
};

}  // namespace platform
