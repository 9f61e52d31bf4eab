// The top strip of five labelled boxes: drawing it, and which box a press is on.
#include "workspace/top_strip.h"

#include <array>

#include "fonts/fonts.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "toolbox/mousefun.h"

namespace workspace {

namespace {

// One box of the strip: x1 and x2 are its border columns, and label_dx is the label's distance
// from x1. Top and bottom are shared by the whole row.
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
// Stops the build if the table is reordered, since on_strip_dialogs takes its left limit from this
// entry.
static_assert(k_patterns.which == StripBox::patterns);
constexpr int16_t k_box_top = 11, k_box_bottom = 35;
// The strip's background behind the boxes and their gaps.
constexpr int16_t k_back_left = 10, k_back_top = 10, k_back_right = 600, k_back_bottom = 36;

}  // namespace

// Boxes stand 10 pixels apart, so at most one matches: 126 gives fonts, while 125 (a border) and
// 120 (a gap) give none.
StripBox strip_box_at(int16_t h) {
  for (const Box& box : k_boxes) {
    if (box.x1 < h && h < box.x2) return box.which;
  }
  return StripBox::none;
}

bool on_strip_dialogs(int16_t h, int16_t v) { return v < k_strip_press_bottom && h > k_patterns.x2; }

// Never true together with on_strip_dialogs: this needs x from 16 to 114, that one x above 115,
// and the border column 115 belongs to neither.
bool on_patterns_box(int16_t h, int16_t v) {
  return v < k_strip_press_bottom && strip_box_at(h) == StripBox::patterns;
}

int16_t font_menu() {
  const int16_t color = platform::_getcolor();
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&globals::core.video_config);
  toolbox::mouse_hide();
  platform::_setgtextvector(1, 0);

  // The cleared area stays inside k_strip_frame, so the strip's outline survives a redraw.
  platform::_setcolor(0);
  platform::_rectangle(platform::_GFILLINTERIOR, k_back_left, k_back_top, k_back_right, k_back_bottom);
  fonts::set_font(2, 5);
  for (const Box& box : k_boxes) {
    // Fill, outlines and text share one current colour, so each box sets it three times.
    platform::_setcolor(7);
    platform::_rectangle(platform::_GFILLINTERIOR, box.x1, k_box_top, box.x2, k_box_bottom);
    platform::_setcolor(15);
    platform::_rectangle(platform::_GBORDER, box.x1, k_box_top, box.x2, k_box_bottom);
    platform::_rectangle(platform::_GBORDER, box.x1 + 2, k_box_top + 2, box.x2 - 2, k_box_bottom - 2);
    // For "Fonts" the text starts at x 125 + 26 = 151, y 14.
    platform::_moveto(static_cast<int16_t>(box.x1 + box.label_dx), k_box_top + 3);
    platform::_setcolor(0);
    platform::_outgtext(box.label);
  }

  platform::_setcolor(color);
  toolbox::mouse_show();
  return 1;
}

}  // namespace workspace
