// The text vector dialog: arrows turn the direction of font text, shown on the word "Vector".
//
// Sections: drawing; the sample word; get_vector.
#include "dialogs/text_vector.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "dialogs/draw.h"
#include "fonts/fonts.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"

namespace dialogs {

namespace {

using globals::buffers;
namespace key = toolbox::key;

constexpr int16_t k_left = 300, k_top = 55, k_right = 600, k_bottom = 355;

// ---- drawing --------------------------------------------------------------------------------

void draw_frame() {
  fill(15, k_left, k_top, k_right, k_bottom);
  fill(0, 302, 57, 598, 353);
  fill(8, 304, 59, 596, 351);
  fill(7, 306, 61, 594, 349);
}

// Four nested fills, three pixels apart, from (310, top) down to `bottom` less 3 each.
void draw_panel(int16_t top, int16_t bottom) {
  constexpr std::array<int16_t, 4> k_colors = {1, 9, 11, 0};
  for (int16_t i = 0; i < 4; ++i) {
    const int16_t d = static_cast<int16_t>(3 * i);
    fill(k_colors[static_cast<size_t>(i)], static_cast<int16_t>(310 + d), static_cast<int16_t>(top + d),
         static_cast<int16_t>(590 - d), static_cast<int16_t>(bottom - d));
  }
}

constexpr int16_t k_upper_top = 90, k_upper_bottom = 250;
// Redrawn five pixels shorter: its lowest rows keep what the opening drew.
constexpr int16_t k_upper_redraw_bottom = 245;
constexpr int16_t k_lower_top = 255, k_lower_bottom = 345;

void values_line(const char* format, int16_t xvect, int16_t yvect) {
  char line[50];
  std::snprintf(line, sizeof line, format, xvect, yvect);
  platform::_settextposition(20, 46);
  platform::_outtext(line);
}

// ---- the sample word ------------------------------------------------------------------------

constexpr const char* k_word = "Vector";

struct Pen {
  int16_t x, y;
};

// Where "Vector" starts so that it stays in the panels; the others are centred in the upper one.
Pen pen_for(int16_t xvect, int16_t yvect) {
  if (xvect == 1 && yvect == -1) return {345, 115};
  if (xvect == 1 && yvect == 1) return {380, 315};  // in the lower panel, which keys never clear
  if (xvect == 0 && yvect == -1) return {450, 115};
  if (xvect == -1 && yvect == -1) return {560, 85};
  if (xvect == 0 && yvect == 1) return {400, 220};
  if (xvect == -1 && yvect == 0) return {565, 195};
  return {static_cast<int16_t>(451 - platform::_getgtextextent(k_word) / 2), 155};
}

// (0, 0) goes to the library unchanged, which keeps the direction it had.
void draw_word(int16_t xvect, int16_t yvect) {
  const Pen pen = pen_for(xvect, yvect);
  platform::_setgtextvector(xvect, yvect);
  platform::_moveto(pen.x, pen.y);
  platform::_outgtext(k_word);
}

int16_t up_to(int16_t v, int16_t limit) { return v < limit ? static_cast<int16_t>(v + 1) : v; }
int16_t down_to(int16_t v, int16_t limit) { return v > limit ? static_cast<int16_t>(v - 1) : v; }

}  // namespace

// ---- get_vector -----------------------------------------------------------------------------

void get_vector() {
  // Every opening starts from (1, 0), whatever direction is in force.
  int16_t xvect = 1, yvect = 0;
  const int16_t col = platform::_getcolor();
  platform::_setvieworg(0, 0);
  toolbox::mouse_hide();
  platform::_getimage(k_left, k_top, k_right, k_bottom, buffers.screen_buffer);
  platform::_setfillmask(nullptr);

  draw_frame();
  platform::_setgtextvector(1, 0);
  fonts::set_font(2, 7);
  font_text(0, 310, 65, "Choose a Text Vector");
  font_text(8, 309, 64, "Choose a Text Vector");
  draw_panel(k_lower_top, k_lower_bottom);
  draw_panel(k_upper_top, k_upper_bottom);
  platform::_settextcolor(5);
  values_line("X Vector:%2d  Y Vector:%2d", xvect, yvect);
  platform::_setcolor(col);
  fonts::set_font(3, 8);
  draw_word(xvect, yvect);
  toolbox::mouse_show();

  bool done = false;
  while (!done) {
    switch (toolbox::getkey()) {
      // Esc keeps the chosen direction just as Enter does.
      case key::enter:
      case key::esc: done = true; break;
      case key::home: xvect = 1; yvect = 0; break;
      case key::up: xvect = up_to(xvect, 1); break;
      case key::down: xvect = down_to(xvect, -1); break;
      case key::right: yvect = up_to(yvect, 1); break;
      case key::left: yvect = down_to(yvect, -1); break;
      default: toolbox::note(660, 2); break;
    }
    toolbox::mouse_hide();
    values_line("X Vector: %2d  Y Vector: %2d", xvect, yvect);
    draw_panel(k_upper_top, k_upper_redraw_bottom);
    platform::_setcolor(col);
    toolbox::mouse_show();
    draw_word(xvect, yvect);
  }

  platform::_setcolor(col);
  toolbox::mouse_hide();
  platform::_putimage(k_left, k_top, buffers.screen_buffer, platform::_GPSET);
  toolbox::mouse_show();
}

}  // namespace dialogs
