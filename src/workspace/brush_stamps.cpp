// The five brush stamps. Nothing is clipped here: a stamp off the drawing area is limited by the
// screen only.
#include "workspace/brush_stamps.h"

#include "globals/globals.h"
#include "platform/graphics/graphics.h"

namespace workspace {

namespace {

// Coordinates are 16-bit and wrap like the library's own.
int16_t add(int16_t a, int b) { return static_cast<int16_t>(a + b); }

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::_moveto(x1, y1);
  platform::_lineto(x2, y2);
}

}  // namespace

void draw_star(int16_t x, int16_t y) {
  platform::_setpixel(x, y);
  platform::_setpixel(add(x, 1), y);
  platform::_setpixel(x, add(y, 1));
  platform::_setpixel(add(x, -1), y);
  platform::_setpixel(x, add(y, -1));
}

void draw_slash(int16_t x, int16_t y, int16_t len) {
  for (int i = 0; i < 3; ++i) line(add(x, -len + i), add(y, -len), add(x, len + i), add(y, len));
}

void draw_backslash(int16_t x, int16_t y, int16_t len) {
  for (int i = 0; i < 3; ++i) line(add(x, len + i), add(y, -len), add(x, -len + i), add(y, len));
}

void draw_ellipse(int16_t midx, int16_t midy, int16_t size) {
  platform::_ellipse(platform::_GFILLINTERIOR, add(midx, -size), add(midy, -size), add(midx, size),
                     add(midy, size));
}

void draw_square(int16_t midx, int16_t midy, int16_t size) {
  platform::_rectangle(platform::_GFILLINTERIOR, add(midx, -size), add(midy, -size), add(midx, size),
                       add(midy, size));
}

void draw_paint(int16_t midx, int16_t midy, int16_t shape) {
  const int16_t s = globals::core.bsize;
  switch (shape) {
    case 1: draw_star(midx, midy); break;
    case 2: draw_slash(midx, midy, s); break;
    case 3: draw_backslash(midx, midy, s); break;
    case 4: draw_ellipse(midx, midy, s); break;
    case 5: draw_square(midx, midy, s); break;
    default: break;  // no such brush
  }
}

}  // namespace workspace
