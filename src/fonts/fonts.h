// Font registration at start-up and selection of a font by number and size.
#pragma once

#include <cstdint>

namespace fonts {

// Registers the font files; nonzero when at least one registered.
uint8_t regfonts2();
// Makes font `font` (1..13) at size `size` (1..10) current; 1 when set.
uint8_t set_font(int16_t font, int16_t size);
// The tallest text any set_font call can give with the registered fonts: the tallest raster
// font, or the tallest size when a vector font (which scales to the size asked) is registered.
// Leaves the last registered font current.
int16_t tallest_font_height();

}  // namespace fonts
