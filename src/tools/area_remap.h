// The area colour remap: the prompt that picks a rule, and the recolouring of a rectangle's
// non-black pixels by that rule.
#pragma once

#include <cstdint>

namespace tools {

// The remap prompt over the screen: answers the rule 1..4 the user picked, or -1 for Esc.
// Leaves the fill mask ipick selected when fill_on is set.
int16_t getmaptype();

// Recolours the rectangle (x1, y1)-(x2, y2), logical coordinates, by rule `type` when it is not
// 0; answers 1.
uint8_t remap_screen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t type);

// Rule `maptype` over the rectangle's pixels, corners inclusive, each axis from its smaller to
// its larger bound; other rules do nothing. Stops at once, leaving the key unread, when a key is
// waiting.
void remap2(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t maptype);

}  // namespace tools
