// The workspace's frames, the focus point and the two coordinate systems.
#pragma once

#include <cstdint>

#include "globals/globals.h"
#include "platform/graphics/graphics.h"

namespace workspace {

// The drawing area in physical pixels, frame included: fixed for the 640x480 mode wherever it is
// tested, cleared or framed. Presses count only strictly inside the frame.
constexpr int16_t k_area_left = 106, k_area_top = 45, k_area_right = 632, k_area_bottom = 440;
// The focus point's start value and the place Del puts it back: the middle of the drawing area,
// (369, 242), where the core's focus point starts.
constexpr int16_t k_home_x = globals::Core{}.MX, k_home_y = globals::Core{}.MY;
// The conditional-off rectangle over the tool column: the cursor hides there while a drawing
// press is on, so the column is never drawn over by a figure's cursor image.
constexpr int16_t k_condoff_left = 10, k_condoff_top = 50, k_condoff_right = 96,
                  k_condoff_bottom = 440;
// The home focus point's distance to the drawing area's top (197): where an x offset is about to
// serve as a y in a mirror image, it is limited to this, or that image is left out.
constexpr int16_t k_home_to_area_top = k_home_y - k_area_top;
// Presses on the tool column count left of the drawing area from its top down to y 299; below
// that the column holds only the shape box. The strip above is left out, so a press on
// "Patterns" keeps the current tool.
constexpr int16_t k_column_press_bottom = 300;

// A rectangle of the layout in physical pixels, corners included.
struct Frame {
  int16_t left, top, right, bottom;
};
// The outlines that frame the parts of the 640x480 screen, in the order draw_screen draws them.
constexpr Frame k_screen_frame = {0, 0, platform::k_screen_width - 1, platform::k_screen_height - 1};
constexpr Frame k_strip_frame = {8, 8, k_area_right, 40};  // the title band lies on it too
constexpr Frame k_area_frame = {k_area_left, k_area_top, k_area_right, k_area_bottom};
constexpr Frame k_color_bar_frame = {k_area_left, 445, k_area_right, 472};
constexpr Frame k_tool_column_frame = {8, k_area_top, 98, 472};

// A press at physical (h, v) that the main loop gives to the tool column.
constexpr bool on_tool_column(int16_t h, int16_t v) {
  return h < k_area_left && v < k_column_press_bottom && v >= k_area_top;
}

// The library's rectangle over a frame of the layout: control _GBORDER outlines, _GFILLINTERIOR fills.
void draw_frame(int16_t control, const Frame& f);
// The screen height of the current video configuration.
int16_t screen_height();
// Sets the conditional-off rectangle over the tool column.
void condoff_tool_column();

void draw_screen();
void draw_grid();
void mouse_adjust();
void set_cad_logorg();
uint8_t inXscreen(int16_t h, int16_t v);
void reset_quorlith(int16_t x, int16_t y);
// The dotted focus cross through physical (x, y) in colour 12, one dot in sixteen; that colour
// and line style stay current.
void draw_focus_cross(int16_t x, int16_t y);

}  // namespace workspace
