// The palette tables, the random colour walk and the palette commands.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/graphics.h"

namespace palette {

// The standard palette: never written.
inline constexpr std::array<uint32_t, 16> c_array3 = platform::k_default_palette;

struct PaletteState {
  std::array<uint32_t, 16> c_array = c_array3;  // the palette record
  int16_t r = 0, g = 0, b = 0;                  // channels of the shared walk
};
inline PaletteState state;

// A palette colour value from three channels, each reduced to its low 6 bits first.
uint32_t make_color(int16_t red, int16_t green, int16_t blue);
uint32_t get_color(int16_t& type1, int16_t& r, int16_t& g, int16_t& b);
void remap_std_palette();
void cycle_palette();
void cycle3();
void break_color(uint32_t cnum, int16_t& red, int16_t& blue, int16_t& green);

}  // namespace palette
