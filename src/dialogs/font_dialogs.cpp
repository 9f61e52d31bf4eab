// The font dialog (a key for each of the six faces) and the size dialog (digits and arrows).
//
// Sections: shared drawing; fonttype; get_font_size.
#include "dialogs/font_dialogs.h"

#include <array>
#include <cstdio>

#include "dialogs/draw.h"
#include "fonts/fonts.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"

namespace dialogs {

namespace {

using globals::buffers;
using globals::core;
namespace key = toolbox::key;

// ---- shared drawing -------------------------------------------------------------------------

void cell_text(int16_t row, int16_t col, const char* text) {
  platform::_settextposition(row, col);
  platform::_outtext(text);
}

// ---- fonttype -------------------------------------------------------------------------------

constexpr int16_t k_font_left = 125, k_font_top = 45, k_font_right = 325, k_font_bottom = 350;

struct Sample {
  const char* name;
  int16_t font, size;
  int16_t x;
  int16_t adjust;  // added to the new font's height to reach this sample's pen y
};

constexpr std::array<Sample, 6> k_samples = {{
    {"Courier", 1, 10, 175, 0},
    {"Helevatica", 2, 7, 145, 3},
    {"Times Roman", 3, 7, 135, 3},
    {"Modern", 4, 7, 153, -7},
    {"Script", 5, 10, 138, -14},
    {"Roman", 6, 8, 145, 3},
}};
constexpr int16_t k_first_sample_y = 100;  // Courier's pen y; the running y starts lower
constexpr int16_t k_running_y = 85;

// Draws the samples top to bottom, spaced by the registered fonts' heights; answers the pen y
// of the last one.
int16_t draw_samples() {
  int16_t y = k_running_y;
  for (size_t i = 0; i < k_samples.size(); ++i) {
    const Sample& s = k_samples[i];
    fonts::set_font(s.font, s.size);
    int16_t pen_y = k_first_sample_y;
    if (i > 0) pen_y = y = static_cast<int16_t>(y + core.font_info.pixheight + s.adjust);
    font_text(1, s.x, pen_y, s.name);
  }
  return y;
}

void draw_font_dialog() {
  fill(7, k_font_left, k_font_top, k_font_right, k_font_bottom);
  outline(15, k_font_left, k_font_top, k_font_right, k_font_bottom);
  outline(12, 127, 47, 323, 348);
  fonts::set_font(3, 8);
  title(0, 8, 140, 60, "Select A Font");
  const int16_t y = draw_samples();
  fill(0, 130, static_cast<int16_t>(y + 45), 320, 345);
  outline(11, 130, static_cast<int16_t>(y + 45), 320, 345);
  outline(4, 133, static_cast<int16_t>(y + 48), 317, 342);
  platform::_settextcolor(1);
  cell_text(19, 19, "Enter the 1st Letter");
  cell_text(20, 19, "of the font you want");
  cell_text(21, 19, "    To Display");
}

int16_t font_of_key(uint16_t k) {
  switch (k) {
    case 'C': case 'c': return 1;
    case 'H': case 'h': return 2;
    case 'T': case 't': return 3;
    case 'M': case 'm': return 4;
    case 'S': case 's': return 5;
    case 'R': case 'r': return 6;
    case key::esc: return -1;
    default: toolbox::note(765, 1); return 1;
  }
}

// ---- get_font_size --------------------------------------------------------------------------

constexpr int16_t k_size_left = 235, k_size_top = 50, k_size_right = 485, k_size_bottom = 150;
constexpr int16_t k_largest_size = 9;
// The arrow stops above 1: size 1 is reached by its digit only.
constexpr int16_t k_smallest_arrow_size = 2;

void draw_size_dialog() {
  fill(7, k_size_left, k_size_top, k_size_right, k_size_bottom);
  outline(8, 236, 51, 484, 149);
  outline(8, 237, 52, 483, 148);
  fonts::set_font(3, 6);
  title(0, 15, 260, 55, "    Select Font Size");
  font_text(1, 237, 80, "      Choose a Size in");
  font_text(1, 237, 95, "        the range 1..9");
  platform::_settextcolor(4);
}

int16_t size_after(uint16_t k, int16_t s) {
  if (k >= '1' && k <= '9') return static_cast<int16_t>(k - '0');
  if (k == key::up) return s < k_largest_size ? static_cast<int16_t>(s + 1) : s;
  if (k == key::down) return s > k_smallest_arrow_size ? static_cast<int16_t>(s - 1) : s;
  toolbox::note(500, 1);
  return s;
}

}  // namespace

int16_t fonttype() {
  const platform::InPhase dialog(platform::Phase::dialog);
  // Remembered so that picking a font leaves the drawing colour as it was.
  const int16_t color = platform::_getcolor();
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&core.video_config);
  toolbox::mouse_hide();
  platform::_setgtextvector(1, 0);
  platform::_getimage(k_font_left, k_font_top, k_font_right, k_font_bottom, buffers.screen_buffer);
  draw_font_dialog();
  // The cursor stays hidden while the dialog waits.
  const int16_t font = font_of_key(toolbox::getkey());
  platform::_putimage(k_font_left, k_font_top, buffers.screen_buffer, platform::_GPSET);
  platform::_setcolor(color);
  toolbox::mouse_show();
  return font;
}

int16_t get_font_size(int16_t s) {
  const int16_t color = platform::_getcolor();
  platform::_setvieworg(0, 0);
  toolbox::mouse_hide();
  platform::_getimage(k_size_left, k_size_top, k_size_right, k_size_bottom, buffers.screen_buffer);
  // Written across, whatever direction the user chose for text, which would carry the title out
  // of the box and past what is put back; that direction is the user's again afterwards.
  const platform::xycoord direction = platform::_setgtextvector(1, 0);
  draw_size_dialog();
  for (;;) {
    char line[24];  // room for any 16-bit number
    std::snprintf(line, sizeof line, " Current Size: %d", s);
    cell_text(9, 38, line);
    const uint16_t k = toolbox::getkey();
    // Esc keeps the changed size just as Enter does.
    if (k == key::enter || k == key::esc) break;
    s = size_after(k, s);
  }
  platform::_putimage(k_size_left, k_size_top, buffers.screen_buffer, platform::_GPSET);
  platform::_setgtextvector(direction.xcoord, direction.ycoord);
  platform::_setcolor(color);
  toolbox::mouse_show();
  return s;
}

}  // namespace dialogs
