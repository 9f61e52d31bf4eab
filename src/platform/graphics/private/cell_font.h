// The text cells' font: 256 glyphs of 8x16 pixels in code page 437 order, bit 7 the leftmost pixel.
// The table is generated at build time from a freely licensed console font (fontgen/cellfont).
#pragma once

#include <cstdint>

namespace platform {

extern const uint8_t k_cell_font[256][16];

}  // namespace platform
