// The dialogs' drawing: boxes, font text and shadowed titles, each in a colour of its own (the
// current colour is changed).
#pragma once

#include <cstdint>

#include "platform/graphics/graphics.h"

namespace dialogs {

inline void fill(int16_t color, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::_setcolor(color);
  platform::_rectangle(platform::_GFILLINTERIOR, x1, y1, x2, y2);
}

inline void outline(int16_t color, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::_setcolor(color);
  platform::_rectangle(platform::_GBORDER, x1, y1, x2, y2);
}

inline void font_text(int16_t color, int16_t x, int16_t y, const char* text) {
  platform::_setcolor(color);
  platform::_moveto(x, y);
  platform::_outgtext(text);
}

// A title with its shadow: the shadow's copy first, then `color`'s a pixel up and left over it.
inline void title(int16_t shadow, int16_t color, int16_t x, int16_t y, const char* text) {
  font_text(shadow, x, y, text);
  font_text(color, static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), text);
}

}  // namespace dialogs
