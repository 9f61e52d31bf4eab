// The custom colours dialog: three channel bars over the drawing area; the arrow keys (or the
// mouse) pick a channel and change it, and every change goes straight to the hardware palette.
//
// Sections: geometry; drawing; the dialog.
#include "dialogs/custom_colors.h"

#include <array>
#include <cstdio>

#include "dialogs/draw.h"
#include "fonts/fonts.h"
#include "globals/globals.h"
#include "palette/palette.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"

namespace dialogs {

namespace {

namespace key = toolbox::key;

// ---- geometry -----------------------------------------------------------------------------

// The box and the screen area saved under it.
constexpr int16_t k_left = 200, k_top = 100, k_right = 400, k_bottom = 400;

constexpr int16_t wd = 40, ht = 130, space = 12, row = 20;
constexpr int16_t k_bar_x0 = 228, k_bar_top = 155;
constexpr int16_t k_value_top = 297, k_value_bottom = 322;
// The bar grows up from here by two pixels a step; the clearing stops at k_clear_top, so the
// tops of bars of 58 and more stay when the value goes down again.
constexpr int16_t k_bar_base = 280, k_bar_bottom = 277, k_clear_top = 165;
// The first drawing puts a bar's top this much higher than its redraws do.
constexpr int16_t k_first_lift = 10;

constexpr int16_t k_low = 1, k_high = 63, k_start = 32;
constexpr int16_t k_refusal_hz = 777;

// The channels, as `current` numbers them.
constexpr int16_t red = 1, green = 2, blue = 3;

struct ChannelLook {
  int16_t color;   // drawing and text colour of everything belonging to the channel
  int16_t column;  // text column of its value
};
constexpr std::array<ChannelLook, 4> k_look = {{{0, 0}, {4, 31}, {2, 38}, {1, 44}}};

int16_t bar_x(int16_t channel) {
  return static_cast<int16_t>(k_bar_x0 + (wd + space) * (channel - 1));
}

int16_t& value_of(int16_t channel) {
  auto& walk = palette::state;
  return channel == red ? walk.r : channel == green ? walk.g : walk.b;
}

// ---- drawing ------------------------------------------------------------------------------

void show_mix(int16_t col) {
  const auto& walk = palette::state;
  platform::_remappalette(col, palette::make_color(walk.r, walk.g, walk.b));
}

void draw_sample(int16_t col) {
  fill(col, 225, 340, 260, 375);
  outline(15, 225, 340, 260, 375);
}

void draw_bar_frame(int16_t channel, int16_t outer, int16_t inner) {
  const int16_t x = bar_x(channel);
  outline(outer, x, k_bar_top, x + wd, k_bar_top + ht);
  outline(inner, x + 3, k_bar_top + 3, x + wd - 3, k_bar_top + ht - 3);
}

void draw_value_box(int16_t channel, int16_t color) {
  const int16_t x = bar_x(channel);
  outline(color, x, k_value_top, x + wd, k_value_bottom);
}

void draw_bar(int16_t channel, int16_t top) {
  const int16_t x = bar_x(channel);
  fill(k_look[channel].color, x + 10, top, x + 30, k_bar_bottom);
}

void write_value(int16_t channel, const char* text) {
  platform::_settextcolor(k_look[channel].color);
  platform::_settextposition(row, k_look[channel].column);
  platform::_outtext(text);
}

void draw_box(int16_t col) {
  fill(15, k_left, k_top, k_right, k_bottom);
  fill(8, 205, 105, 395, 395);
  fill(7, 210, 110, 390, 390);
  fill(0, 215, 115, 385, 385);
  show_mix(col);
  draw_sample(col);
  for (int16_t channel = red; channel <= blue; ++channel) {
    draw_bar_frame(channel, 15, 15);
    draw_value_box(channel, k_look[channel].color);
    write_value(channel, "32");
    draw_bar(channel, static_cast<int16_t>(k_bar_base - k_first_lift - 2 * k_start));
  }
  fonts::set_font(3, 6);
  title(12, 4, 227, 120, "Custom Colors");
}

// A click that closed the box would otherwise also act on the drawing: the main loop reads the
// button state, not presses, and would find it still held.
void wait_for_buttons_up() {
  int16_t lb = 0, rb = 0, h = 0, v = 0;
  do {
    toolbox::mouse_status(&lb, &rb, &h, &v);
  } while (lb != 0 || rb != 0);
}

}  // namespace

// ---- the dialog ---------------------------------------------------------------------------

void remap_color(int16_t col) {
  const platform::InPhase dialog(platform::Phase::dialog);
  const int16_t color = platform::_getcolor();
  platform::_setvieworg(0, 0);
  toolbox::mouse_hide();

  auto& walk = palette::state;
  walk.r = walk.g = walk.b = k_start;
  int16_t current = red, oldc = red;
  uint8_t go = 1, done = 0;
  char value[8] = "";

  platform::_getimage(k_left, k_top, k_right, k_bottom, globals::buffers.screen_buffer);
  // The box is drawn solid: through a pattern left selected by Alt-F4 (all zero before the
  // pattern editor first ran) the bars would not show. That selection is given back on leaving.
  platform::FillMask selected{};
  const bool patterned = platform::_getfillmask(selected.data()) != nullptr;
  platform::_setfillmask(nullptr);
  // The title is written left to right whatever direction the user chose for text, so it stays
  // inside the saved area; that direction is given back on leaving.
  const platform::xycoord text_vector = platform::_setgtextvector(1, 0);
  draw_box(col);

  while (done == 0) {
    const uint16_t k = toolbox::getkey_or_mouse();
    oldc = current;
    int16_t& v = value_of(current);
    switch (k) {
      case key::enter:
      case key::esc: done = 1; break;
      case key::up:
        if (v < k_high) ++v;
        go = 1;
        break;
      case key::down:
        if (v > k_low) --v;
        go = 1;
        break;
      case key::left:
        current = current == red ? blue : static_cast<int16_t>(current - 1);
        go = 0;
        break;
      case key::right:
        current = current == blue ? red : static_cast<int16_t>(current + 1);
        go = 0;
        break;
      default: toolbox::note(k_refusal_hz, 2); break;
    }

    show_mix(col);
    draw_sample(col);
    draw_bar_frame(oldc, 15, 15);
    oldc = current;
    if (go) {
      const int16_t x = bar_x(current);
      fill(0, x + 10, k_clear_top, x + 30, k_bar_bottom);
      std::snprintf(value, sizeof value, "%2d", value_of(current));
      draw_bar(current, static_cast<int16_t>(k_bar_base - 2 * value_of(current)));
    }
    draw_bar_frame(current, k_look[current].color, 15);
    draw_value_box(current, 15);
    if (go) write_value(current, value);
  }

  platform::_setcolor(color);
  platform::_putimage(k_left, k_top, globals::buffers.screen_buffer, platform::_GPSET);
  platform::_setgtextvector(text_vector.xcoord, text_vector.ycoord);
  platform::_setfillmask(patterned ? selected.data() : nullptr);
  wait_for_buttons_up();
}

}  // namespace dialogs
