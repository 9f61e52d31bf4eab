// The custom colours dialog: one palette index mixed from its red, green and blue channels.
#pragma once

#include <cstdint>

namespace dialogs {

// Mixes palette index `col` live, starting from 32, 32, 32; Enter and Esc both keep the mix.
// Returns with the screen restored, the colour of entry, the cursor hidden, font 3 at size 6 and
// the view origin at the screen's top left.
void remap_color(int16_t col);

}  // namespace dialogs
