// The drawing press: the note, the clear mode, the press point and its mirror corner with their
// limits, and the figure of each tool, all around the focus point.
#include "tools/shape_tools.h"

#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "tools/arc_tools.h"
#include "tools/area_remap.h"
#include "tools/brush.h"
#include "tools/text_tool.h"
#include "workspace/layout.h"

namespace tools {

namespace {

using globals::core;
using globals::Tool;

// The press point and its mirror image through the focus point, logical coordinates.
struct Corners {
  int16_t x1, y1, x2, y2;
};

int16_t neg(int16_t a) { return static_cast<int16_t>(-a); }

// Applied one after the other in this order; each test sees the earlier results. The y limits
// are lopsided: y2 ends at -192..192 or 194.
Corners limit(Corners c) {
  const int16_t X = core.XSCREEN, Y = core.YSCREEN;
  if (c.x1 <= -X) c.x1 = static_cast<int16_t>(1 - X);
  if (c.y1 <= -Y) c.y1 = neg(Y);
  if (c.y2 >= Y) c.y2 = static_cast<int16_t>(Y + 1);
  if (c.x2 >= X) c.x2 = static_cast<int16_t>(X - 1);
  if (c.x1 >= X) c.x1 = static_cast<int16_t>(X - 1);
  if (c.y1 >= Y) c.y1 = Y;
  if (c.y2 <= -Y) c.y2 = static_cast<int16_t>(1 - Y);
  if (c.x2 <= -X) c.x2 = static_cast<int16_t>(1 - X);
  return c;
}

// Clear mode: the whole drawing area, its frame included, goes back to the background.
void clear_area() {
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&core.video_config);
  core.oldcolor = platform::_getcolor();
  platform::_setcolor(0);
  workspace::draw_frame(platform::_GFILLINTERIOR, workspace::k_area_frame);
  // Black would make the next figures invisible: pick a random visible colour instead.
  if (core.oldcolor == 0) core.oldcolor = static_cast<int16_t>(platform::rand() % 15 + 1);
  platform::_setcolor(core.oldcolor);
  workspace::set_cad_logorg();
}

void line_to_focus(int16_t x, int16_t y) {
  platform::_moveto(x, y);
  platform::_lineto(0, 0);
}

// One line, or eight with mirror mode: the point's reflections in both axes and both diagonals.
void lines_to_focus(int16_t x1, int16_t y1) {
  line_to_focus(x1, y1);
  if (!core.mirror_on) return;
  line_to_focus(neg(x1), y1);
  line_to_focus(x1, neg(y1));
  line_to_focus(neg(x1), neg(y1));
  // x1 is about to serve as a y.
  constexpr int16_t reach = workspace::k_home_to_area_top;
  if (x1 < -reach) x1 = -reach;
  if (x1 > reach) x1 = reach;
  line_to_focus(y1, x1);
  line_to_focus(neg(y1), x1);
  line_to_focus(y1, neg(x1));
  line_to_focus(neg(y1), neg(x1));
}

void filled_figure(bool ellipse, const Corners& c) {
  if (core.fill_on) globals::select_fill_mask();
  if (ellipse) {
    platform::_ellipse(platform::_GFILLINTERIOR, c.x1, c.y1, c.x2, c.y2);
  } else {
    platform::_rectangle(platform::_GFILLINTERIOR, c.x1, c.y1, c.x2, c.y2);
  }
  if (core.fill_on) platform::_setfillmask(nullptr);
}

void flood_fill(const Corners& c) {
  platform::_setcolor(core.draw_color);
  if (core.fill_on) globals::select_fill_mask();
  platform::_floodfill(c.x1, c.y1, core.border);
  if (core.fill_on) platform::_setfillmask(nullptr);
}

void tool_action(Tool type, int16_t h, int16_t v, const Corners& c, int16_t& lb) {
  switch (type) {
    case Tool::lined_rectangle: platform::_rectangle(platform::_GBORDER, c.x1, c.y1, c.x2, c.y2); break;
    case Tool::lined_ellipse: platform::_ellipse(platform::_GBORDER, c.x1, c.y1, c.x2, c.y2); break;
    case Tool::solid_ellipse: filled_figure(true, c); break;
    case Tool::filled_rectangle: filled_figure(false, c); break;
    case Tool::lines: lines_to_focus(c.x1, c.y1); break;
    case Tool::flood_fill: flood_fill(c); break;
    case Tool::text: draw_chars(h, v); break;
    case Tool::brush: draw_paint2(c.x1, c.y1, core.bshape); break;
    case Tool::remap:
      if (core.mtype != 0) remap_screen(c.x1, c.y1, c.x2, c.y2, core.mtype);
      break;
    case Tool::spiral: sqx(c.x1, c.y1); break;
    case Tool::arc:
      draw_arc(1);
      // Its presses were the tool's own: they end this pass's left button.
      lb = 0;
      break;
    case Tool::pie:
      draw_arc(2);
      lb = 0;
      break;
    case Tool::none:
    case Tool::quit:
    case Tool::no_tool: break;  // nothing
  }
}

}  // namespace

void drawing_press(Tool type, int16_t h, int16_t v, int16_t& lb) {
  const platform::InPhase drawing(platform::Phase::drawing);
  if (core.soundon) {
    core.oldcolor = platform::_getcolor();
    toolbox::note(static_cast<int16_t>(200 * core.oldcolor + platform::rand() % 2000), 1);
  }
  workspace::set_cad_logorg();
  toolbox::mouse_hide();

  if (core.clearscreen) {
    clear_area();
  } else {
    Corners c{static_cast<int16_t>(h - core.MX), static_cast<int16_t>(v - core.MY),
              static_cast<int16_t>(core.MX - h), static_cast<int16_t>(core.MY - v)};
    c = limit(c);
    workspace::set_cad_logorg();
    core.color_used[static_cast<size_t>(platform::_getcolor())] = 1;
    tool_action(type, h, v, c, lb);
  }

  toolbox::mouse_show();
  workspace::condoff_tool_column();
}

}  // namespace tools
