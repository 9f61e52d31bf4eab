// Font registration at start-up and selection of a font by number and size.
#pragma once

#include <array>
#include <cstdint>

namespace fonts {

// Face names by font number 1..13: the font numbers set_font knows.
inline constexpr std::array k_faces = {"courier", "helv",  "tms rmn", "modern", "script", "roman", "helve",
                                       "helvf",   "trmne", "trmnf",   "vgafix", "vgaoem", "vgasys"};

// Size parts by size number 1..10: the size numbers set_font knows.
inline constexpr std::array k_sizes = {"h4w3b",   "h10w8b",  "h12w9b",  "h15w12b", "h18w22b",
                                       "h20w16b", "h25w20b", "h30w24b", "h38w32b", "h42w35b"};

// Registers the font files; nonzero when at least one registered.
uint8_t regfonts2();
// Makes font `font` (1..13) at size `size` (1..10) current; 1 when set.
uint8_t set_font(int16_t font, int16_t size);
// The tallest text any set_font call can give with the registered fonts: the tallest raster
// font, or the tallest size when a vector font (which scales to the size asked) is registered.
// Leaves the last registered font current.
int16_t tallest_font_height();

}  // namespace fonts
