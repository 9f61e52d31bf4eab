// The area colour remap: the prompt box that picks one of four rules, and the rules themselves,
// which recolour a rectangle pixel by pixel and give way to any key at once.
//
// Sections: the prompt's box and keys; the four rules; getmaptype, remap2 and remap_screen.
#include "tools/area_remap.h"

#include <algorithm>

#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "workspace/layout.h"

namespace tools {

namespace {

using globals::buffers;
using globals::core;

// ---- the prompt's box and keys -------------------------------------------------------------

// The box, which is also the rectangle saved under it, and its inner outline.
constexpr int16_t k_left = 180, k_top = 180, k_right = 600, k_bottom = 300;
constexpr int16_t k_inner_left = 185, k_inner_top = 185, k_inner_right = 595, k_inner_bottom = 295;

struct PromptLine {
  int16_t row, col, color;
  const char* text;
};

// Written in this order: the third line goes between the other two.
constexpr PromptLine k_prompt_lines[] = {
    {14, 26, 12, "Enter the type of remapping you want, range 1..4"},
    {16, 26, 1, "           Press ESC to Return:"},
    {15, 26, 14, "   Select area to remap with left mouse button"},
};

constexpr int16_t k_no_rule = -1;

void draw_prompt_box() {
  platform::_setcolor(0);
  platform::_rectangle(platform::_GFILLINTERIOR, k_left, k_top, k_right, k_bottom);
  platform::_setcolor(1);
  platform::_rectangle(platform::_GBORDER, k_left, k_top, k_right, k_bottom);
  platform::_setcolor(9);
  platform::_rectangle(platform::_GBORDER, k_inner_left, k_inner_top, k_inner_right, k_inner_bottom);
  for (const PromptLine& line : k_prompt_lines) {
    platform::_settextcolor(line.color);
    platform::_settextposition(line.row, line.col);
    platform::_outtext(line.text);
  }
}

int16_t read_rule() {
  for (;;) {
    const uint16_t k = toolbox::getkey();
    if (k == toolbox::key::esc) return k_no_rule;
    if (k >= '1' && k <= '4') return static_cast<int16_t>(k - '0');
    toolbox::warble(1);
  }
}

// ---- the four rules -------------------------------------------------------------------------

// One remap: the running colour and the number of colours of the mode.
struct Remap {
  int16_t color = 1;
  int16_t n = 16;
};

void set_pixel_in(int16_t color, int16_t x, int16_t y) {
  platform::_setcolor(color);
  platform::_setpixel(x, y);
}

// Each pixel rule answers false when a waiting key stops the remap.

// Rules 1 and 4: successive non-black pixels take 2, 3, ..., N, 1, 2, ...
bool cycle_pixel(Remap& r, int16_t x, int16_t y) {
  if (platform::_getpixel(x, y) == 0) return true;
  if (platform::kbhit()) return false;
  r.color = r.color < r.n ? static_cast<int16_t>(r.color + 1) : int16_t{1};
  set_pixel_in(r.color, x, y);
  return true;
}

// Rule 2: a random colour 1..N for each non-black pixel.
bool random_pixel(Remap& r, int16_t x, int16_t y) {
  if (platform::_getpixel(x, y) == 0) return true;
  if (platform::kbhit()) return false;
  set_pixel_in(static_cast<int16_t>(platform::rand() % r.n + 1), x, y);
  return true;
}

// Rule 3: rings around the focus point. The squared distance is a 16-bit sum that wraps beyond
// a radius of about 181; values of 1 or less (negative ones too) become a random colour. Black
// pixels are painted too, in the colour the last non-black pixel left.
bool ring_pixel(Remap& r, int16_t x, int16_t y) {
  if (platform::kbhit()) return false;
  if (platform::_getpixel(x, y) != 0) {
    const int16_t squared = static_cast<int16_t>(x * x + y * y);
    r.color = static_cast<int16_t>(squared / 10 % r.n);
  }
  if (r.color <= 1) r.color = static_cast<int16_t>(platform::rand() % r.n + 1);
  set_pixel_in(r.color, x, y);
  return true;
}

// The rectangle's bounds, each axis from its smaller to its larger value, so that a press in
// any quadrant around the focus point covers the same pixels.
struct Bounds {
  int x_lo, x_hi, y_lo, y_hi;
};

template <typename Pixel>
void by_columns(const Bounds& b, Remap& r, Pixel pixel) {
  for (int x = b.x_lo; x <= b.x_hi; ++x)
    for (int y = b.y_lo; y <= b.y_hi; ++y)
      if (!pixel(r, static_cast<int16_t>(x), static_cast<int16_t>(y))) return;
}

template <typename Pixel>
void by_rows(const Bounds& b, Remap& r, Pixel pixel) {
  for (int y = b.y_lo; y <= b.y_hi; ++y)
    for (int x = b.x_lo; x <= b.x_hi; ++x)
      if (!pixel(r, static_cast<int16_t>(x), static_cast<int16_t>(y))) return;
}

}  // namespace

// ---- getmaptype, remap2 and remap_screen --------------------------------------------------

int16_t getmaptype() {
  const platform::InPhase prompt(platform::Phase::prompt);
  platform::_setvieworg(0, 0);
  platform::_setbkcolor(0);
  toolbox::mouse_hide();
  platform::_getimage(k_left, k_top, k_right, k_bottom, buffers.screen_buffer);
  draw_prompt_box();
  const int16_t rule = read_rule();
  platform::_putimage(k_left, k_top, buffers.screen_buffer, platform::_GPSET);
  workspace::set_cad_logorg();
  // The pattern stays selected: filled figures drawn afterwards use it.
  if (core.fill_on) globals::select_fill_mask();
  toolbox::mouse_show();
  return rule;
}

void remap2(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t maptype) {
  Remap r;
  r.n = core.video_config.numcolors;
  const Bounds b{std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
  // The running colour is the remap's own: the drawing colour is current again afterwards.
  const int16_t entry_color = platform::_getcolor();
  switch (maptype) {
    case 1: by_columns(b, r, cycle_pixel); break;
    case 2: by_columns(b, r, random_pixel); break;
    case 3: by_columns(b, r, ring_pixel); break;
    case 4: by_rows(b, r, cycle_pixel); break;
    default: return;
  }
  platform::_setcolor(entry_color);
}

uint8_t remap_screen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t type) {
  if (type != 0) remap2(x1, y1, x2, y2, type);
  return 1;
}

}  // namespace tools
