// The workspace's frames, the focus point and the switch between screen and focus-point coordinates.
#include "workspace/layout.h"

#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "workspace/tool_column.h"

namespace workspace {

namespace {

using globals::core;

constexpr int16_t k_cross_color = 12;
constexpr uint16_t k_cross_style = 1;  // one dot in sixteen

}  // namespace

int16_t screen_height() { return core.video_config.numypixels; }

void condoff_tool_column() {
  toolbox::mouse_condoff(k_condoff_left, k_condoff_top, k_condoff_right, k_condoff_bottom);
}

void draw_frame(int16_t control, const Frame& f) {
  platform::_rectangle(control, f.left, f.top, f.right, f.bottom);
}

// The ends lie on the area's frame, so the cross overdraws a frame pixel at each end; x and y are
// physical, so the view origin must be at the screen's top left.
void draw_focus_cross(int16_t x, int16_t y) {
  platform::_setcolor(k_cross_color);
  platform::_setlinestyle(k_cross_style);
  platform::_moveto(x, k_area_top);
  platform::_lineto(x, k_area_bottom);
  platform::_moveto(k_area_left, y);
  platform::_lineto(k_area_right, y);
}

void draw_screen() {
  const uint16_t style = platform::_getlinestyle();
  platform::_getvideoconfig(&core.video_config);
  for (const Frame& f :
       {k_screen_frame, k_strip_frame, k_area_frame, k_color_bar_frame, k_tool_column_frame}) {
    draw_frame(platform::_GBORDER, f);
  }

  draw_menu();

  // Drawn after draw_menu, which paints the solid icons in the current colour: the cross leaves
  // colour 12 current.
  draw_focus_cross(k_home_x, k_home_y);
  platform::_setlinestyle(style);
}

void draw_grid() {
  const int16_t color = platform::_getcolor();
  const uint16_t style = platform::_getlinestyle();
  toolbox::mouse_hide();
  platform::_setvieworg(0, 0);
  toolbox::mouse_setpos(k_home_x, k_home_y);

  // The fill covers the frame's own pixels too, so the outline has to be drawn again after it.
  platform::_setcolor(0);
  draw_frame(platform::_GFILLINTERIOR, k_area_frame);
  platform::_setcolor(core.border);
  platform::_setlinestyle(core.saved_linestyle);
  draw_frame(platform::_GBORDER, k_area_frame);
  draw_focus_cross(k_home_x, k_home_y);
  platform::_setlinestyle(style);

  // The origin comes from core.MX and core.MY, which this function leaves alone; it matches the
  // cross just drawn only while they hold the home point.
  set_cad_logorg();
  platform::_setcolor(color);
  toolbox::mouse_show();
  condoff_tool_column();
}

void mouse_adjust() {
  // The drawing area's right edge is the rightmost the cursor goes.
  toolbox::mouse_sethorz(10, k_area_right);
  // On a 480-line screen y runs from 10 to 470; the height comes from core.video_config, which
  // must have been filled before.
  toolbox::mouse_setvert(10, static_cast<int16_t>(screen_height() - 10));
  toolbox::mouse_setpos(k_home_x, k_home_y);
  toolbox::mouse_setsensitivity(70, 70, 70);
}

void set_cad_logorg() {
  platform::_setvieworg(core.MX, core.MY);
  platform::_getvideoconfig(&core.video_config);
}

// Takes physical coordinates, so h counts from 107 to 631 and v from 46 to 439. The focus-point
// origin is current on return, whatever it was before.
uint8_t inXscreen(int16_t h, int16_t v) {
  platform::_setvieworg(0, 0);
  const bool inside = k_area_left < h && h < k_area_right && k_area_top < v && v < k_area_bottom;
  set_cad_logorg();
  return inside ? 1 : 0;
}

void reset_quorlith(int16_t x, int16_t y) {
  const int16_t color = platform::_getcolor();
  toolbox::mouse_hide();
  // The pitch is the 16-bit product: it wraps, to 0 or below for points far from the corner.
  toolbox::note(static_cast<int16_t>(x * y), 1);

  // x and y are physical, while the origin may still be at the old focus point.
  platform::_setvieworg(0, 0);
  draw_focus_cross(x, y);
  platform::_setlinestyle(core.saved_linestyle);

  platform::_setvieworg(x, y);
  platform::_getvideoconfig(&core.video_config);
  // Stored so that later calls of set_cad_logorg come back to this point.
  core.MX = x;
  core.MY = y;
  platform::_setcolor(color);
  toolbox::mouse_show();
}

}  // namespace workspace
