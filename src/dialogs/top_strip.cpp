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

struct Box {
  StripBox which;
  int16_t x1, x2;
  int16_t label_dx;
  const char* label;
};

// In drawing order; "Patterns" comes last although it stands at the left.
constexpr std::array<Box, 5> k_boxes = {{
    {StripBox::fonts, 125, 225, 26, "Fonts"},
    {StripBox::sizes, 235, 335, 29, "Sizes"},
    {StripBox::vectors, 345, 445, 20, "Vectors"},
    {StripBox::colors, 455, 555, 23, "Colors"},
    {StripBox::patterns, 15, 115, 17, "Patterns"},
}};
constexpr const Box& k_patterns = k_boxes[4];
static_assert(k_patterns.which == StripBox::patterns);
constexpr int16_t k_box_top = 11, k_box_bottom = 35;
// The strip's background behind the boxes and their gaps.
constexpr int16_t k_back_left = 10, k_back_top = 10, k_back_right = 600, k_back_bottom = 36;

}  // namespace

StripBox strip_box_at(int16_t h) {
  for (const Box& box : k_boxes) {
    if (box.x1 < h && h < box.x2) return box.which;
  }
  return StripBox::none;
}

bool on_strip_dialogs(int16_t h, int16_t v) { return v < k_strip_press_bottom && h > k_patterns.x2; }

bool on_patterns_box(int16_t h, int16_t v) {
  return v < k_strip_press_bottom && strip_box_at(h) == StripBox::patterns;
}

int16_t font_menu() {
  const int16_t color = platform::_getcolor();
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&globals::core.video_config);
  toolbox::mouse_hide();
  platform::_setgtextvector(1, 0);

  platform::_setcolor(0);
  platform::_rectangle(platform::_GFILLINTERIOR, k_back_left, k_back_top, k_back_right, k_back_bottom);
  fonts::set_font(2, 5);
  for (const Box& box : k_boxes) {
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
  switch (strip_box_at(h)) {
    case StripBox::sizes:
      core.size = get_font_size(core.size);
      fonts::set_font(core.font1, core.size);
      break;
    case StripBox::vectors:
      // The dialog's own font, font 3 at size 8, stays current.
      get_vector();
      break;
    case StripBox::fonts: {
      // A cancelled dialog keeps the font number, so font1 is always one set_font knows; the
      // dialog's last sample font then stays current.
      const int16_t font = fonttype();
      if (font > -1) {
        core.font1 = font;
        fonts::set_font(core.font1, core.size);
      }
      break;
    }
    case StripBox::patterns:
    case StripBox::colors:
    case StripBox::none: break;  // nothing here
  }
}

}  // namespace dialogs
