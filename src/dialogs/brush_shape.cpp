// The brush shape dialog: drawing it over a saved screen rectangle, its mouse and key loop, and
// the result. Physical coordinates throughout; the view origin is left at the screen's top left.
//
// Sections: layout; boxes and preview; drawing the dialog; the loop; get_brush_shape.
#include "dialogs/brush_shape.h"

#include "dialogs/draw.h"
#include "fonts/fonts.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "workspace/brush_stamps.h"

namespace dialogs {

namespace {

namespace key = toolbox::key;

// ---- layout -------------------------------------------------------------------------------

constexpr rect_struct k_dialog = {175, 175, 575, 375};
// Cells of 60 pixels, 15 apart across; rows are 5 pixels closer, so two fit under the title.
constexpr int16_t k_cell_size = 60, k_spacing = 15;
constexpr int16_t k_pitch_x = k_cell_size + k_spacing, k_pitch_y = k_cell_size + k_spacing - 5;
constexpr int16_t k_first_x = 205, k_first_y = 225;
constexpr int16_t k_columns = 4;
constexpr rect_struct k_preview = {515, 295, 575, 355};
constexpr int16_t k_preview_x = 544, k_preview_y = 324;
// A stamp stands at its cell's corner plus this.
constexpr int16_t k_stamp_offset = 29;

constexpr const char* k_title = "Select a Brush Shape";
constexpr int16_t k_title_font = 3, k_title_size = 7;
constexpr int16_t k_title_x = 205, k_title_y = 191;

// Cell (row, column) from 1; any column gives a rectangle, none is looked up in a table.
rect_struct cell(int16_t row, int16_t column) {
  const int16_t x1 = static_cast<int16_t>(k_first_x + (column - 1) * k_pitch_x);
  const int16_t y1 = static_cast<int16_t>(k_first_y + (row - 1) * k_pitch_y);
  return {x1, y1, static_cast<int16_t>(x1 + k_cell_size), static_cast<int16_t>(y1 + k_cell_size)};
}

int16_t shape_of(int16_t row, int16_t column) { return static_cast<int16_t>((row - 1) * k_columns + column); }

// ---- boxes and preview --------------------------------------------------------------------

void inset(rect_struct& r, int16_t by) {
  r.x1 = static_cast<int16_t>(r.x1 + by);
  r.y1 = static_cast<int16_t>(r.y1 + by);
  r.x2 = static_cast<int16_t>(r.x2 - by);
  r.y2 = static_cast<int16_t>(r.y2 - by);
}

// The highlight is a one-pixel outline over the cell's outer ring: white to show it, the ring's
// own blue to take it away again.
void outline_cell(int16_t row, int16_t column) {
  rect_struct r = cell(row, column);
  drawrect(0, r);
}

}  // namespace

void drawrect(uint8_t fill, rect_struct& r) {
  platform::_rectangle(fill ? platform::_GFILLINTERIOR : platform::_GBORDER, r.x1, r.y1, r.x2, r.y2);
}

void draw_newbox(rect_struct& r, int16_t c1, int16_t c2, int16_t c3, int16_t c4) {
  platform::_setcolor(c1);
  drawrect(1, r);
  inset(r, 2);
  platform::_setcolor(c2);
  drawrect(1, r);
  inset(r, 2);
  platform::_setcolor(c3);
  drawrect(1, r);
  inset(r, 2);
  platform::_setcolor(c4);
  drawrect(1, r);
}

void update_newbox(int16_t midx, int16_t midy, int16_t shape) {
  if (shape > 5) return;  // an empty cell: the last brush stays in view
  platform::_setcolor(0);
  rect_struct r = {static_cast<int16_t>(midx - 25), static_cast<int16_t>(midy - 25),
                   static_cast<int16_t>(midx + 25), static_cast<int16_t>(midy + 25)};
  drawrect(1, r);
  platform::_setcolor(15);
  workspace::draw_paint(midx, midy, shape);
}

namespace {

// ---- drawing the dialog -------------------------------------------------------------------

void draw_title() {
  fonts::set_font(k_title_font, k_title_size);
  // Across, whatever direction the user chose for text, so that the title stays in the box.
  const platform::xycoord direction = platform::_setgtextvector(1, 0);
  // Light red first, then red one pixel up and left over it: the light red shows as a rim.
  title(12, 4, k_title_x, k_title_y, k_title);
  platform::_setgtextvector(direction.xcoord, direction.ycoord);
}

void draw_cells() {
  for (int16_t row = 1; row <= 2; ++row) {
    for (int16_t column = 1; column <= k_columns; ++column) {
      rect_struct r = cell(row, column);
      draw_newbox(r, 1, 9, 0, 0);
    }
  }
  rect_struct p = k_preview;
  draw_newbox(p, 12, 4, 0, 0);
}

// The samples keep the size the dialog opened with; only the preview follows later changes.
void draw_samples() {
  for (int16_t shape = 1; shape <= 5; ++shape) {
    const rect_struct r = shape < 5 ? cell(1, shape) : cell(2, 1);
    workspace::draw_paint(static_cast<int16_t>(r.x1 + k_stamp_offset),
                      static_cast<int16_t>(r.y1 + k_stamp_offset), shape);
  }
}

void draw_dialog(int16_t oldshape) {
  rect_struct r = k_dialog;
  draw_newbox(r, 15, 8, 7, 0);
  draw_title();
  draw_cells();
  platform::_setcolor(15);
  update_newbox(k_preview_x, k_preview_y, oldshape);
  draw_samples();
}

// ---- the loop -----------------------------------------------------------------------------

struct BrushDialog {
  int16_t row = 1, column = 1;  // column 0 only to mean cancel
  int16_t oldrow = 1, oldcolumn = 1;
  uint8_t done = 0;
  uint8_t size_changed = 0;
  int16_t arg = 1;  // the shape at entry
};

// Either button over the grid picks a row by the y bands and a column by x; a press in a gap
// between columns keeps the column. Holding a button and moving drags the highlight.
void pick_by_mouse(BrushDialog& d, int16_t lb, int16_t rb, int16_t x, int16_t y) {
  if ((lb == 0 && rb == 0) || x <= 205 || x >= 490) return;
  if (225 < y && y < 285) {
    d.row = 1;
  } else if (295 < y && y < 355) {
    d.row = 2;
  } else {
    return;
  }
  if (x < 265) d.column = 1;
  else if (280 < x && x < 355) d.column = 2;
  else if (355 < x && x < 430) d.column = 3;
  else if (430 < x) d.column = 4;
}

void beep(int16_t frequency) { toolbox::note(frequency, 3); }

void change_size(BrushDialog& d, int delta) {
  int16_t& bsize = globals::core.bsize;
  const int next = bsize + delta;
  if (next < 1 || next > 20) {
    beep(400);
    return;
  }
  bsize = static_cast<int16_t>(next);
  d.size_changed = 1;
}

// One key; answers true when it cancelled the dialog.
bool take_key(BrushDialog& d) {
  switch (toolbox::getkey()) {
    case key::enter: d.done = 1; return false;
    case key::esc:
    case key::end:
      d.done = 1;
      d.column = 0;
      return true;
    case key::up:
    case key::down: d.row = d.row == 1 ? 2 : 1; return false;
    case key::left: d.column = d.column <= 1 ? k_columns : static_cast<int16_t>(d.column - 1); return false;
    case key::right: d.column = d.column >= k_columns ? 1 : static_cast<int16_t>(d.column + 1); return false;
    case key::ctrl_left: change_size(d, -1); return false;
    case key::ctrl_right: change_size(d, +1); return false;
    default: beep(200); return false;
  }
}

void move_highlight(BrushDialog& d) {
  platform::_setcolor(1);
  toolbox::mouse_hide();
  outline_cell(d.oldrow, d.oldcolumn);
  platform::_setcolor(15);
  outline_cell(d.row, d.column);
  toolbox::mouse_show();
  update_newbox(k_preview_x, k_preview_y, shape_of(d.row, d.column));
  d.size_changed = 0;
}

void dialog_pass(BrushDialog& d) {
  d.oldrow = d.row;
  d.oldcolumn = d.column;
  toolbox::mouse_show();
  int16_t lb = 0, rb = 0, x = 0, y = 0;
  toolbox::mouse_status(&lb, &rb, &x, &y);
  pick_by_mouse(d, lb, rb, x, y);
  const bool cancelled = platform::kbhit() && take_key(d);
  // A cancel closes at once: the restored screen covers the dialog anyway.
  if (cancelled) return;
  if (d.row != d.oldrow || d.column != d.oldcolumn || d.size_changed) move_highlight(d);
}

// Row 1 holds shapes 1..4, row 2 only shape 5; a cancel or an empty cell keeps the old shape.
int16_t result_of(const BrushDialog& d) {
  if (d.row == 1 && d.column >= 1 && d.column <= 4) return d.column;
  if (d.row == 2 && d.column == 1) return 5;
  return d.arg;
}

}  // namespace

// ---- get_brush_shape ----------------------------------------------------------------------

int16_t get_brush_shape(int16_t oldshape) {
  const platform::InPhase dialog(platform::Phase::dialog);
  const int16_t color = platform::_getcolor();
  auto& saved = globals::buffers.screen_buffer;

  toolbox::mouse_hide();
  platform::_setvieworg(0, 0);
  platform::_getimage(k_dialog.x1, k_dialog.y1, k_dialog.x2, k_dialog.y2, saved);
  draw_dialog(oldshape);

  BrushDialog d;
  d.arg = oldshape;
  if (oldshape < 5) {
    d.row = 1;
    d.column = oldshape;
  } else {
    d.row = 2;
    d.column = 1;
  }
  platform::_setcolor(15);
  outline_cell(d.row, d.column);
  int16_t lb = 0, rb = 0, x = 0, y = 0;
  toolbox::mouse_status(&lb, &rb, &x, &y);
  toolbox::mouse_show();

  while (!d.done) dialog_pass(d);

  const int16_t result = result_of(d);
  toolbox::mouse_hide();
  platform::_putimage(k_dialog.x1, k_dialog.y1, saved, platform::_GPSET);
  toolbox::mouse_show();
  platform::_setcolor(color);
  return result;
}

}  // namespace dialogs
