// The colour bar: sixteen swatches and two indicator boxes; a press picks by x position alone.
#include "workspace/color_bar.h"

#include "platform/graphics/graphics.h"
#include "toolbox/mousefun.h"
#include "workspace/layout.h"
#include "workspace/tool_column.h"

namespace workspace {

namespace {

constexpr int16_t k_first_swatch_x = 275;
constexpr int16_t k_pitch = 22;

// Truncated toward zero and never range-checked: left of swatch 0 answers negatives, right of
// swatch 15 answers 16; the library shows such indices as 15.
int16_t index_at(int16_t h) { return static_cast<int16_t>(static_cast<int16_t>(h - k_first_swatch_x) / k_pitch); }

void fill_draw_color_box() {
  const int16_t H = screen_height();
  platform::_rectangle(platform::_GFILLINTERIOR, 111, H - 31, 133, H - 11);
}

void fill_border_color_box() {
  const int16_t H = screen_height();
  platform::_rectangle(platform::_GFILLINTERIOR, 140, H - 31, 160, H - 11);
}

}  // namespace

void draw_color_bar() {
  int16_t x = k_first_swatch_x;
  const int16_t y = static_cast<int16_t>(screen_height() - 31);
  for (int16_t i = 0; i <= 15; ++i) {
    platform::_setcolor(i);
    if (i == 0) {
      // Black on black would not show: swatch 0 is a white outline around the background.
      platform::_setcolor(15);
      platform::_rectangle(platform::_GBORDER, x - 1, y - 1, x + 20, y + 20);
    } else {
      platform::_rectangle(platform::_GFILLINTERIOR, x, y, x + 19, y + 19);
    }
    x = static_cast<int16_t>(x + k_pitch);
  }
  platform::_setcolor(1);
  fill_border_color_box();
  fill_draw_color_box();
}

int16_t getcolor(int16_t h) {
  platform::_setvieworg(0, 0);
  const int16_t c = index_at(h);
  platform::_setcolor(c);
  fill_draw_color_box();
  if (c == k_button_fill) {
    // Dark grey icons on dark grey buttons would vanish: outline them in white.
    platform::_setcolor(k_button_fill);
    draw_solid_icons(platform::_GFILLINTERIOR);
    platform::_setcolor(15);
    draw_solid_icons(platform::_GBORDER);
  } else {
    draw_solid_icons(platform::_GFILLINTERIOR);
  }
  return index_at(h);
}

int16_t getbordercolor() {
  int16_t lb = 0, rb = 0, x = 0, y = 0;
  toolbox::mouse_status(&lb, &rb, &x, &y);
  const int16_t c = index_at(x);
  platform::_setcolor(c);
  fill_border_color_box();
  set_cad_logorg();
  return index_at(x);
}

}  // namespace workspace
