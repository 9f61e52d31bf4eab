// The arc, pie and square spiral tools. draw_arc is a small state machine of three presses
// (box, start ray, end ray) with guides drawn on a saved background; sqx is one turned square.
#include "tools/arc_tools.h"

#include <algorithm>
#include <cstdlib>

#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "workspace/brush_stamps.h"
#include "workspace/layout.h"

namespace tools {

namespace {

using globals::buffers;
using globals::core;

int16_t neg(int16_t a) { return static_cast<int16_t>(-a); }

// The guides are dotted so that the drawing under them stays visible between the dots.
constexpr uint16_t k_guide_style = 0x0004;
constexpr int16_t k_box_color = 7;
constexpr int16_t k_start_color = 12;
// A box is taken only when its image is smaller than the save-under buffer.
constexpr auto k_box_image_limit = static_cast<int32_t>(sizeof(globals::Buffers::screen_buffer));
constexpr int16_t k_beep_hz = 440;
constexpr uint16_t k_beep_ticks = 2;
constexpr int16_t k_left_button = 0;

enum class Stage { waiting_for_box, box_shown, start_set, finished };

struct ArcTool {
  int16_t fill_type = 1;
  int16_t entry_color = 0;
  Stage stage = Stage::waiting_for_box;
  int16_t p = 0, q = 0;    // the box's top left corner; (-p, -q) is the opposite one
  int16_t xb = 0, yb = 0;  // the start point
  // The part of the box on the screen, which is what is saved: an image reaching past the
  // screen's edge would not be put back, and the guides would stay on the drawing.
  int16_t save_x1 = 0, save_y1 = 0, save_x2 = 0, save_y2 = 0;
};

// Logical bounds of the screen around the focus point.
int16_t screen_left() { return neg(core.MX); }
int16_t screen_top() { return neg(core.MY); }
int16_t screen_right() { return static_cast<int16_t>(core.video_config.numxpixels - 1 - core.MX); }
int16_t screen_bottom() { return static_cast<int16_t>(core.video_config.numypixels - 1 - core.MY); }

void save_box(ArcTool& t) {
  t.save_x1 = std::max(t.p, screen_left());
  t.save_y1 = std::max(t.q, screen_top());
  t.save_x2 = std::min(neg(t.p), screen_right());
  t.save_y2 = std::min(neg(t.q), screen_bottom());
  platform::_getimage(t.save_x1, t.save_y1, t.save_x2, t.save_y2, buffers.screen_buffer);
}

void restore_box(const ArcTool& t) {
  platform::_putimage(t.save_x1, t.save_y1, buffers.screen_buffer, platform::_GPSET);
}

// First press: the box centred on the focus point, unless its image would not fit the buffer.
void take_box(ArcTool& t, int16_t dx, int16_t dy) {
  platform::_setcolor(k_box_color);
  if (platform::_imagesize(dx, dy, neg(dx), neg(dy)) >= k_box_image_limit) return;
  t.p = neg(static_cast<int16_t>(std::abs(dx)));
  t.q = neg(static_cast<int16_t>(std::abs(dy)));
  toolbox::mouse_hide();
  save_box(t);
  platform::_rectangle(platform::_GBORDER, t.p, t.q, neg(t.p), neg(t.q));
  platform::_ellipse(platform::_GBORDER, t.p, t.q, neg(t.p), neg(t.q));
  toolbox::mouse_show();
  t.stage = Stage::box_shown;
}

// Second press: the start point, marked, with its ray to the focus point.
void take_start(ArcTool& t, int16_t dx, int16_t dy) {
  t.xb = dx;
  t.yb = dy;
  platform::_setcolor(k_start_color);
  workspace::draw_star(t.xb, t.yb);  // the brush's five-pixel stamp
  platform::_moveto(t.xb, t.yb);
  platform::_lineto(0, 0);
  t.stage = Stage::start_set;
}

// Third press: the guides go, the figure comes.
void take_end(ArcTool& t, int16_t xe, int16_t ye) {
  platform::_setcolor(t.entry_color);
  toolbox::mouse_hide();
  restore_box(t);
  const int16_t p = t.p, q = t.q;
  if (t.fill_type == 1) {
    platform::_arc(p, q, neg(p), neg(q), t.xb, t.yb, xe, ye);
  } else {
    platform::_pie(platform::_GFILLINTERIOR, p, q, neg(p), neg(q), t.xb, t.yb, xe, ye);
  }
  toolbox::mouse_show();
  t.stage = Stage::finished;
}

void take_press(ArcTool& t, int16_t h, int16_t v) {
  const int16_t dx = static_cast<int16_t>(h - core.MX), dy = static_cast<int16_t>(v - core.MY);
  switch (t.stage) {
    case Stage::waiting_for_box: take_box(t, dx, dy); break;
    case Stage::box_shown: take_start(t, dx, dy); break;
    case Stage::start_set: take_end(t, dx, dy); break;
    case Stage::finished: break;
  }
}

// One character of a waiting key: an extended key's two bytes are two characters, two beeps.
void take_key(ArcTool& t) {
  if (platform::getch() != toolbox::key::esc) {
    toolbox::note(k_beep_hz, k_beep_ticks);
    return;
  }
  if (t.stage != Stage::waiting_for_box) {
    toolbox::mouse_hide();
    restore_box(t);
    toolbox::mouse_show();
  }
  t.stage = Stage::finished;
}

}  // namespace

void draw_arc(int16_t fill_type) {
  const platform::InPhase stage(platform::Phase::tool_stage);
  ArcTool t;
  t.fill_type = fill_type;
  t.entry_color = platform::_getcolor();
  workspace::set_cad_logorg();
  platform::_getvideoconfig(&core.video_config);
  platform::_setlinestyle(k_guide_style);

  int16_t status = 0, presses = 0, h = 0, v = 0;
  // The press that started the tool is not one of its three.
  toolbox::mouse_press(k_left_button, &status, &presses, &h, &v);

  while (t.stage != Stage::finished) {
    toolbox::mouse_show();
    toolbox::mouse_press(k_left_button, &status, &presses, &h, &v);
    if (presses > 0) take_press(t, h, v);
    // Once the figure is drawn a key is left for the keyboard commands: Esc would otherwise
    // put the saved background back over the new figure.
    if (t.stage != Stage::finished && platform::kbhit()) take_key(t);
  }

  platform::_setlinestyle(core.saved_linestyle);
  platform::_setcolor(t.entry_color);
  toolbox::mouse_show();
}

void sqx(int16_t x, int16_t y) {
  platform::_moveto(x, y);
  platform::_lineto(neg(y), x);
  platform::_lineto(neg(x), neg(y));
  platform::_lineto(y, neg(x));
  platform::_lineto(x, y);
}

}  // namespace tools
