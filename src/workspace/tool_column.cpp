// The tool column: eight tool buttons with their icons, the hit test, and the shape box preview.
#include "workspace/tool_column.h"

#include <array>

#include "globals/globals.h"
#include "fonts/fonts.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "workspace/color_bar.h"
#include "workspace/layout.h"

namespace workspace {

namespace {

using globals::core;
using globals::Tool;

struct Button {
  int16_t x1, y1, x2, y2;
  Tool tool;
};

// Row by row, left button before right. The hit test is strict on every side, but row 2's
// bottom bound is 142, so its bottom outline row (y = 141) still hits.
constexpr std::array<Button, 8> k_buttons = {{
    {10, 50, 53, 93, Tool::lined_rectangle},    {56, 50, 96, 93, Tool::lined_ellipse},
    {10, 98, 53, 141, Tool::lines},             {56, 98, 96, 141, Tool::text},
    {10, 146, 53, 189, Tool::filled_rectangle}, {56, 146, 96, 189, Tool::solid_ellipse},
    {10, 194, 53, 237, Tool::quit},             {56, 194, 96, 237, Tool::brush},
}};

int16_t hit_bottom(const Button& b) { return b.y1 == 98 ? 142 : b.y2; }

constexpr int16_t k_button_outline = 7;
constexpr int16_t k_white = 15;

// The empty box: a button-like square at the bottom of the column.
void draw_box_frame() {
  const int16_t H = screen_height();
  platform::_setcolor(k_button_fill);
  platform::_rectangle(platform::_GFILLINTERIOR, 12, H - 55, 55, H - 12);
  platform::_setcolor(k_button_outline);
  platform::_rectangle(platform::_GBORDER, 12, H - 55, 55, H - 12);
}

// Across, whatever direction the user chose for text, so that the label stays in its box.
void draw_label(int16_t font, int16_t size, int16_t x, int16_t y, const char* text) {
  fonts::set_font(font, size);
  platform::_moveto(x, y);
  const platform::xycoord direction = platform::_setgtextvector(1, 0);
  platform::_outgtext(text);
  platform::_setgtextvector(direction.xcoord, direction.ycoord);
}

}  // namespace

void draw_menu() {
  const int16_t color = platform::_getcolor();
  platform::_setvieworg(0, 0);

  platform::_setcolor(k_button_fill);
  for (const Button& b : k_buttons) platform::_rectangle(platform::_GFILLINTERIOR, b.x1, b.y1, b.x2, b.y2);
  platform::_setcolor(k_button_outline);
  for (const Button& b : k_buttons) platform::_rectangle(platform::_GBORDER, b.x1, b.y1, b.x2, b.y2);

  platform::_setcolor(k_white);
  platform::_rectangle(platform::_GBORDER, 20, 60, 43, 83);
  platform::_ellipse(platform::_GBORDER, 66, 60, 86, 83);
  platform::_moveto(15, 103);
  platform::_lineto(48, 136);
  platform::_moveto(64, 106);
  fonts::set_font(3, 8);
  platform::_outgtext("A");

  // The two solid icons show the drawing colour; the colour bar repaints them on every pick.
  platform::_setcolor(color);
  draw_solid_icons(platform::_GFILLINTERIOR);

  platform::_setcolor(k_white);
  fonts::set_font(3, 5);
  platform::_moveto(10, 205);
  platform::_outgtext("Quit");

  // The brush icon: a spray of random dots, drawn x before y for each dot.
  for (int i = 1; i <= 49; ++i) {
    const int16_t x = static_cast<int16_t>(60 + platform::rand() % 33);
    const int16_t y = static_cast<int16_t>(201 + platform::rand() % 33);
    platform::_setpixel(x, y);
  }
  platform::_getimage(54, 194, 96, 237, globals::buffers.shapebox_buffer);

  draw_1stbox();
  draw_color_bar();
}

void draw_1stbox() {
  const int16_t color = platform::_getcolor();
  const int16_t H = screen_height();
  platform::_setvieworg(0, 0);
  draw_box_frame();
  platform::_setcolor(k_white);
  platform::_rectangle(platform::_GBORDER, 17, H - 50, 50, H - 17);
  platform::_setcolor(color);
}

void draw_solid_icons(int16_t control) {
  platform::_rectangle(control, 20, 156, 43, 179);
  platform::_ellipse(control, 66, 156, 86, 179);
}

Tool get_shape(int16_t h, int16_t v) {
  const int16_t color = platform::_getcolor();
  Tool result = Tool::none;
  for (const Button& b : k_buttons) {
    if (b.x1 < h && h < b.x2 && b.y1 < v && v < hit_bottom(b)) result = b.tool;
  }
  update_shapebox(result);
  platform::_setcolor(color);
  return result;
}

void update_shapebox(Tool type) {
  const int16_t color = platform::_getcolor();
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&core.video_config);
  const int16_t H = screen_height();
  draw_box_frame();
  platform::_setcolor(k_white);

  switch (type) {
    case Tool::lined_rectangle: platform::_rectangle(platform::_GBORDER, 17, H - 50, 50, H - 17); break;
    case Tool::lined_ellipse: platform::_ellipse(platform::_GBORDER, 17, H - 50, 50, H - 17); break;
    case Tool::solid_ellipse:
    case Tool::filled_rectangle:
      platform::_setcolor(color);
      if (core.fill_on) globals::select_fill_mask();
      if (type == Tool::filled_rectangle) {
        platform::_rectangle(platform::_GFILLINTERIOR, 17, H - 50, 50, H - 17);
      } else {
        platform::_ellipse(platform::_GFILLINTERIOR, 17, H - 50, 50, H - 17);
      }
      if (core.fill_on) platform::_setfillmask(nullptr);
      break;
    case Tool::lines:
      platform::_moveto(17, H - 50);
      platform::_lineto(50, H - 17);
      break;
    case Tool::text: draw_label(3, 8, 22, H - 45, "A"); break;
    case Tool::quit:
      platform::_setcolor(12);
      draw_label(2, 8, 25, H - 45, "?");
      platform::_setcolor(k_white);
      draw_label(3, 5, 14, H - 45, "Quit");
      break;
    case Tool::flood_fill: draw_label(3, 7, 14, H - 45, "Fill"); break;
    case Tool::arc: draw_label(3, 5, 15, H - 45, "Arc"); break;
    case Tool::pie: draw_label(3, 7, 14, H - 45, "Pie"); break;
    case Tool::brush: platform::_putimage(12, H - 55, globals::buffers.shapebox_buffer, platform::_GPSET); break;
    case Tool::none:
    case Tool::no_tool:
    case Tool::remap:
    case Tool::spiral: break;  // the box stays empty
  }
  // Colour, font and view origin are left as the preview set them; callers restore what they need.
}

}  // namespace workspace
