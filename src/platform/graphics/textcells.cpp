// The graphics library's text cells: 80x30 opaque cells of 8x16 pixels, and the console text of
// the text mode.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/graphics/graphics.h"
#include "platform/graphics/private/cell_font.h"
#include "platform/graphics/private/library.h"

namespace platform {

namespace {

// One cell: glyph pixels in the text colour, the rest in index 0. A row of the cell that held
// them already is left unmarked.
void draw_cell(Framebuffer& fb, int row, int col, uint8_t c, uint8_t color) {
  int x0 = (col - 1) * k_cell_width, y0 = (row - 1) * k_cell_height;
  static_assert(k_cell_width == 8, "a cell's row is one 64-bit word");
  for (int r = 0; r < k_cell_height; ++r) {
    const uint8_t bits = k_cell_font[c][r];
    uint64_t cell = 0;  // pixel i in byte i
    for (int i = 0; i < k_cell_width; ++i) {
      if ((bits >> (7 - i)) & 1) cell |= uint64_t{color} << (8 * i);
    }
    uint8_t* dst = fb.raw_row(y0 + r) + x0;
    uint64_t old;
    std::memcpy(&old, dst, sizeof old);
    if (old == cell) continue;
    std::memcpy(dst, &cell, sizeof cell);
    fb.mark_changed(y0 + r);
  }
}

}  // namespace

rccoord _settextposition(int16_t row, int16_t col) {
  Machine& m = machine();
  m.spend(Cost::call);
  rccoord previous = m.graphics.settings.text_position;
  m.graphics.settings.text_position = {std::clamp<int16_t>(row, 1, k_text_rows), std::clamp<int16_t>(col, 1, k_text_cols)};
  return previous;
}

rccoord _gettextposition() {
  Machine& m = machine();
  m.spend(Cost::call);
  return m.graphics.settings.text_position;
}

int16_t _settextcolor(int16_t color) {
  Machine& m = machine();
  m.spend(Cost::call);
  int16_t previous = m.graphics.settings.text_color;
  m.graphics.settings.text_color = gfx::clamp_color(color);
  return previous;
}

int16_t _gettextcolor() {
  Machine& m = machine();
  m.spend(Cost::call);
  return m.graphics.settings.text_color;
}

void _outtext(const char* text) {
  Machine& m = machine();
  m.spend(Cost::call);
  if (text == nullptr) return;
  GraphicsState& g = m.graphics;
  if (!g.graphics_mode) {
    if (m.text_out) m.text_out(std::string_view(text));
    return;
  }
  rccoord& at = g.settings.text_position;
  uint64_t cells = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      at = {static_cast<int16_t>(std::min(at.row + 1, k_text_rows + 1)), 1};
      continue;
    }
    // below the last row nothing is drawn: the screen does not scroll
    if (at.row > k_text_rows) continue;
    draw_cell(g.fb, at.row, at.col, static_cast<uint8_t>(*p), g.settings.text_color);
    ++cells;
    if (at.col < k_text_cols) {
      ++at.col;
    } else {
      at = {static_cast<int16_t>(at.row + 1), 1};
    }
  }
  if (cells > 0) {
    ++g.frame_generation;
    m.spend(Cost::text_cell, cells);
  }
}

}  // namespace platform
