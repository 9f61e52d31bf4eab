// The fill pattern editor: draws five new random patterns in the drawing colour, moves a frame
// along them with the arrow keys, previews the framed one, and accepts it (Enter) or leaves (Esc).
//
// Sections: geometry; drawing; the dialog.
#include "dialogs/fill_patterns.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

using globals::core;
using platform::_GBORDER;
namespace key = toolbox::key;

// ---- geometry -----------------------------------------------------------------------------

// The dialog and the screen area saved under it.
constexpr int16_t k_left = 156, k_top = 145, k_right = 556, k_bottom = 345;

constexpr int16_t k_cells = 5;
constexpr int16_t k_cell_x0 = 171, k_cell_step = 75, k_cell_top = 190, k_cell_size = 70;
// The preview box stands under the fifth cell.
constexpr int16_t k_preview_left = 471, k_preview_top = 265, k_preview_size = 70;

struct Button {
  int16_t x1, y1;
  int16_t pen_x, pen_y;
  const char* label;
};
constexpr int16_t k_button_width = 70, k_button_height = 25;
// Labels only: the dialog reads the keyboard, where "  OK" is Enter and "Cancel" is Esc.
constexpr std::array<Button, 6> k_buttons = {{
    {171, 270, 184, 273, "More"},
    {171, 305, 177, 308, "Default"},
    {246, 305, 257, 308, "  OK"},
    {246, 270, 259, 273, "Make"},
    {321, 270, 327, 273, "Cancel"},
    {321, 305, 332, 308, " Help"},
}};

constexpr int16_t k_pattern_sound_hz = 660;

int16_t cell_x(int16_t k) { return static_cast<int16_t>(k_cell_x0 + k_cell_step * k); }

const uint8_t* mask_of(int16_t k) { return &core.fillmask_table[static_cast<size_t>(k) * 8]; }

// ---- drawing ------------------------------------------------------------------------------

void draw_frame() {
  fill(1, k_left, k_top, k_right, k_bottom);
  fill(9, k_left + 3, k_top + 3, k_right - 3, k_bottom - 3);
  fill(11, k_left + 6, k_top + 6, k_right - 6, k_bottom - 6);
}

void draw_buttons() {
  fonts::set_font(2, 5);
  for (const Button& b : k_buttons) {
    const int16_t x2 = static_cast<int16_t>(b.x1 + k_button_width);
    const int16_t y2 = static_cast<int16_t>(b.y1 + k_button_height);
    fill(0, b.x1, b.y1, x2, y2);
    fill(8, b.x1 + 3, b.y1 + 3, x2 - 3, y2 - 3);
    fill(7, b.x1 + 6, b.y1 + 6, x2 - 6, y2 - 6);
    platform::_setcolor(0);
    platform::_moveto(b.pen_x, b.pen_y);
    platform::_outgtext(b.label);
  }
}

void draw_title() {
  fonts::set_font(3, 8);
  title(12, 4, 231, 160, "Select A Fill Pattern");
}

// Cell k's two background squares, then eight random rows as its new mask, shown in `col`.
void make_cell(int16_t k, int16_t col) {
  const int16_t x = cell_x(k);
  fill(0, x, k_cell_top, x + k_cell_size, k_cell_top + k_cell_size);
  fill(8, x + 3, k_cell_top + 3, x + k_cell_size - 3, k_cell_top + k_cell_size - 3);
  for (size_t r = 0; r < 8; ++r) {
    core.fillmask_table[static_cast<size_t>(k) * 8 + r] = static_cast<uint8_t>(platform::rand() & 0xFF);
  }
  platform::_setfillmask(mask_of(k));
  fill(col, x + 6, k_cell_top + 6, x + k_cell_size - 6, k_cell_top + k_cell_size - 6);
  platform::_setfillmask(nullptr);
}

// The two outlines on cell k: 15 marks it, 0 clears the mark.
void draw_selection(int16_t k, int16_t color) {
  const int16_t x = cell_x(k);
  platform::_setcolor(color);
  platform::_rectangle(_GBORDER, x, k_cell_top, x + k_cell_size, k_cell_top + k_cell_size);
  platform::_rectangle(_GBORDER, x + 3, k_cell_top + 3, x + k_cell_size - 3,
                       k_cell_top + k_cell_size - 3);
}

// The framed pattern enlarged, or solid when asked for.
void draw_preview(int16_t selection, bool solid, int16_t col) {
  const int16_t x1 = k_preview_left, y1 = k_preview_top;
  const int16_t x2 = x1 + k_preview_size, y2 = y1 + k_preview_size;
  platform::_setfillmask(nullptr);
  fill(0, x1, y1, x2, y2);
  platform::_setfillmask(solid ? nullptr : mask_of(selection));
  fill(col, x1, y1, x2, y2);
  platform::_setcolor(15);
  platform::_rectangle(_GBORDER, x1, y1, x2, y2);
  platform::_rectangle(_GBORDER, x1 + 2, y1 + 2, x2 - 2, y2 - 2);
}

// Puts the saved screen back, with the colour of entry and solid fills.
void close_dialog(int16_t col, platform::xycoord text_vector) {
  platform::_setcolor(col);
  toolbox::mouse_hide();
  platform::_putimage(k_left, k_top, globals::buffers.screen_buffer, platform::_GPSET);
  platform::_setfillmask(nullptr);
  toolbox::mouse_show();
  platform::_setgtextvector(text_vector.xcoord, text_vector.ycoord);
}

}  // namespace

// ---- the dialog ---------------------------------------------------------------------------

void get_fillmask() {
  const platform::InPhase dialog(platform::Phase::dialog);
  const int16_t col = platform::_getcolor();
  platform::_setvieworg(0, 0);
  toolbox::mouse_hide();
  platform::_getimage(k_left, k_top, k_right, k_bottom, globals::buffers.screen_buffer);
  platform::_setfillmask(nullptr);
  core.fill_on = 1;

  // The labels are written left to right whatever direction the user chose for text, so they
  // stay inside the saved area; that direction is given back on leaving.
  const platform::xycoord text_vector = platform::_setgtextvector(1, 0);
  draw_frame();
  draw_buttons();
  draw_title();
  for (int16_t k = 0; k < k_cells; ++k) make_cell(k, col);

  int16_t selection = 0;
  draw_selection(selection, 15);
  toolbox::mouse_show();

  for (;;) {
    const uint16_t k = toolbox::getkey();
    const int16_t previous = selection;
    bool solid = false;
    const bool accept = k == key::enter;
    switch (k) {
      case key::enter: break;
      case key::esc:
        core.fill_on = 0;
        close_dialog(col, text_vector);
        return;
      case key::home: solid = true; break;
      case key::left: selection = static_cast<int16_t>(selection == 0 ? k_cells - 1 : selection - 1); break;
      case key::right: selection = static_cast<int16_t>(selection == k_cells - 1 ? 0 : selection + 1); break;
      default: toolbox::note(k_pattern_sound_hz, 2); break;
    }
    toolbox::mouse_hide();
    draw_preview(selection, solid, col);
    core.ipick = static_cast<int8_t>(selection);
    if (!accept) {
      draw_selection(previous, 0);
      draw_selection(selection, 15);
    }
    toolbox::mouse_show();
    if (accept) break;
  }
  close_dialog(col, text_vector);
}

}  // namespace dialogs
