// The top strip of five labelled boxes, and the dispatch of a press on it to its dialog.
#include "dialogs/top_strip.h"

#include <array>

#include "dialogs/font_dialogs.h"
#include "dialogs/text_vector.h"
#include "fonts/fonts.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "toolbox/mousefun.h"

namespace dialogs {

namespace {

struct StripBox {
  int16_t x1, x2;
  int16_t label_dx;
  const char* label;
};

// In drawing order; "Patterns" comes last although it stands at the left.
constexpr std::array<StripBox, 5> k_boxes = {{
    {125, 225, 26, "Fonts"},
    {235, 335, 29, "Sizes"},
    {345, 445, 20, "Vectors"},
    {455, 555, 23, "Colors"},
    {15, 115, 17, "Patterns"},
}};
constexpr int16_t k_box_top = 11, k_box_bottom = 35;

}  // namespace

int16_t font_menu() {
  const int16_t color = platform::_getcolor();
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&globals::core.video_config);
  toolbox::mouse_hide();
  platform::_setgtextvector(1, 0);

  platform::_setcolor(0);
  platform::_rectangle(platform::_GFILLINTERIOR, 10, 10, 600, 36);
  fonts::set_font(2, 5);
  for (const StripBox& box : k_boxes) {
    platform::_setcolor(7);
    platform::_rectangle(platform::_GFILLINTERIOR, box.x1, k_box_top, box.x2, k_box_bottom);
    platform::_setcolor(15);
    platform::_rectangle(platform::_GBORDER, box.x1, k_box_top, box.x2, k_box_bottom);
    platform::_rectangle(platform::_GBORDER, box.x1 + 2, k_box_top + 2, box.x2 - 2, k_box_bottom - 2);
    platform::_moveto(static_cast<int16_t>(box.x1 + box.label_dx), k_box_top + 3);
    platform::_setcolor(0);
    platform::_outgtext(box.label);
  }

  platform::_setcolor(color);
  toolbox::mouse_show();
  return 1;
}

void get_font_info(int16_t h, int16_t v) {
  (void)v;  // only the x position selects a box
  auto& core = globals::core;
  // Inside the boxes only: their borders and the gaps open nothing.
  if (235 < h && h < 335) {
    core.size = get_font_size(core.size);
    fonts::set_font(core.font1, core.size);
  } else if (345 < h && h < 445) {
    // The dialog's own font, font 3 at size 8, stays current.
    get_vector();
  } else if (125 < h && h < 225) {
    // A cancelled dialog keeps the font number, so font1 is always one set_font knows; the
    // dialog's last sample font then stays current.
    const int16_t font = fonttype();
    if (font > -1) {
      core.font1 = font;
      fonts::set_font(core.font1, core.size);
    }
  }
  // "Patterns" and "Colors": nothing here.
}

}  // namespace dialogs
