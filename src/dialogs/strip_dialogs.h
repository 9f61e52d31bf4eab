// A press on the top strip opens the font, size or vector dialog of the box it is on.
#pragma once

#include <cstdint>

namespace dialogs {

// Opens the dialog of the strip box at x `h` and applies the font and size chosen; a press
// on a border, in a gap, on "Patterns" or on "Colors" does nothing. Only the x position counts.
void get_font_info(int16_t h, int16_t v);

}  // namespace dialogs
