// The font dialog and the size dialog of the text tool's font.
#pragma once

#include <cstdint>

namespace dialogs {

// The six faces, each drawn in itself; one key picks one: 1..6, or -1 for Esc. Leaves font 6
// at size 8 current and the text direction horizontal.
int16_t fonttype();
// The size number from `s`, changed by digits and arrows until Enter or Esc. Leaves font 3 at
// size 6 current.
int16_t get_font_size(int16_t s);

}  // namespace dialogs
