// The text tool: typed text drawn into the drawing, the line redrawn whole on a clean strip at
// every key, the position moved by arrows, Enter or a press, and colour and font picks meanwhile.
//
// Sections: the strip and the cursor; the mouse; the keys; draw_chars; the buffer's size.
#include "tools/text_tool.h"

#include <algorithm>

#include "dialogs/strip_dialogs.h"
#include "fonts/fonts.h"
#include "globals/globals.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"
#include "toolbox/mousefun.h"
#include "toolbox/sound.h"
#include "workspace/color_bar.h"
#include "workspace/layout.h"

namespace tools {

namespace {

using globals::buffers;
using globals::core;
namespace key = toolbox::key;
using workspace::k_area_bottom;
using workspace::k_area_left;
using workspace::k_area_right;
using workspace::k_area_top;

// A press in the strip above the drawing area reaches the dialogs from this x on.
constexpr int16_t k_strip_left = 20;
// How far an arrow key moves the text position.
constexpr int16_t k_step = 5;

// ---- the strip and the cursor ---------------------------------------------------------------

// The strip: from one pixel left of and above the text to the drawing area's right edge, one
// pixel taller than the font.
void store_strip(const TextEntry& t) {
  platform::_getimage(static_cast<int16_t>(t.x - 1), static_cast<int16_t>(t.y - 1), k_area_right,
                      static_cast<int16_t>(t.y + t.strip_height), buffers.char_buffer);
}

void put_strip(int16_t x, int16_t y) {
  platform::_putimage(static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1), buffers.char_buffer,
                      platform::_GPSET);
}

void draw_line(int16_t x, int16_t y, const TextEntry& t) {
  platform::_moveto(x, y);
  platform::_outgtext(t.line.data());
}

void empty_line(TextEntry& t) {
  t.line.fill(0);
  t.pos = 0;
}

// A plus of five pixels in the current colour.
void draw_plus(int16_t x, int16_t y) {
  platform::_setpixel(x, y);
  platform::_setpixel(static_cast<int16_t>(x + 1), y);
  platform::_setpixel(x, static_cast<int16_t>(y + 1));
  platform::_setpixel(static_cast<int16_t>(x - 1), y);
  platform::_setpixel(x, static_cast<int16_t>(y - 1));
}

// ---- the mouse ------------------------------------------------------------------------------

// A press in the drawing area sets the position there; the old cursor is painted black, not
// restored, and the new one is not part of the stored strip, so the first key removes it.
void place_at(TextEntry& t, int16_t h, int16_t v) {
  platform::enter_phase(platform::Phase::text_entry);  // a new line
  t.x = h;
  t.y = v;
  platform::_setcolor(0);
  draw_plus(t.prev_x, t.prev_y);
  empty_line(t);
  toolbox::mouse_hide();
  store_strip(t);
  platform::_setcolor(t.text_color);
  draw_plus(t.x, t.y);
  toolbox::mouse_show();
}

// Nothing waits for a release: while a button is held, its branch runs again on every pass.
void mouse_step(TextEntry& t) {
  int16_t left = 0, right = 0, h = 0, v = 0;
  toolbox::mouse_status(&left, &right, &h, &v);
  if (h == t.entry_h && v == t.entry_v) return;  // the press that started text entry
  if (left == 0 && right == 0) return;
  if (k_area_left < h && h < k_area_right && k_area_top < v && v < k_area_bottom) {
    place_at(t, h, v);
  } else if (v < k_area_top && h > k_strip_left) {
    dialogs::get_font_info(h, v);
  } else if (left != 0 && v > k_area_bottom) {
    // The line takes the new colour at the next key, since every key redraws it whole.
    t.text_color = workspace::getcolor(h);
    if (t.text_color >= 0) platform::_setcolor(t.text_color);
    platform::_setvieworg(0, 0);
  } else if (right != 0 && v > k_area_bottom) {
    // The frame keeps its colour until the main loop next draws it. The pick leaves the border
    // colour current; the text goes on in its own.
    core.border = workspace::getbordercolor();
    platform::_setcolor(t.text_color);
    platform::_setvieworg(0, 0);
  }
}

// ---- the keys -------------------------------------------------------------------------------

// The line so far stays on the drawing; the new position starts an empty line on its own strip.
void moved(TextEntry& t) {
  toolbox::mouse_hide();
  put_strip(t.prev_x, t.prev_y);
  draw_line(t.prev_x, t.prev_y, t);
  store_strip(t);
  empty_line(t);
  t.move = false;
  platform::enter_phase(platform::Phase::text_entry);  // a new line
}

bool deletes(uint16_t k) { return k == key::backspace || k == key::del; }

void key_step(TextEntry& t) {
  toolbox::mouse_hide();
  const uint16_t k = toolbox::getkey();
  switch (k) {
    case key::esc: t.done = true; return;
    case key::up: t.y = static_cast<int16_t>(t.y - k_step); t.move = true; break;
    case key::down: t.y = static_cast<int16_t>(t.y + k_step); t.move = true; break;
    case key::left: t.x = static_cast<int16_t>(t.x - k_step); t.move = true; break;
    case key::right: t.x = static_cast<int16_t>(t.x + k_step); t.move = true; break;
    default: typed_key(t, k); return;
  }
  moved(t);
}

}  // namespace

void typed_key(TextEntry& t, uint16_t k) {
  // A full line takes no more characters: the next one would leave no room for deletion.
  if (t.pos >= k_line_limit && !deletes(k) && k != key::enter) {
    toolbox::warble(1);
    return;
  }
  toolbox::mouse_show();
  t.line[static_cast<size_t>(t.pos)] = static_cast<char>(k & 0xFF);
  // With the step below, the character before the key goes; at the line's start the key's own
  // byte stays and counts as a character.
  if (deletes(k) && t.pos >= 1) t.pos = static_cast<int16_t>(t.pos - 2);
  t.line[static_cast<size_t>(t.pos + 1)] = 0;
  toolbox::mouse_hide();
  put_strip(t.x, t.y);
  // An extended key's low byte is 0: the drawn text ends there until it is deleted.
  draw_line(t.x, t.y, t);
  t.pos = static_cast<int16_t>(t.pos + 1);
  if (k == key::enter) {
    // Enter's byte was drawn as the font shows code 13; the next line starts below it.
    empty_line(t);
    t.y = static_cast<int16_t>(t.y + t.strip_height + 2);
    store_strip(t);
    platform::enter_phase(platform::Phase::text_entry);  // a new line
  }
}

// ---- draw_chars -----------------------------------------------------------------------------

void draw_chars(int16_t x, int16_t y) {
  const platform::InPhase typing(platform::Phase::text_entry);
  TextEntry t;
  t.x = t.prev_x = x;
  t.y = t.prev_y = y;
  t.text_color = platform::_getcolor();
  platform::_getfontinfo(&core.font_info);
  t.strip_height = static_cast<int16_t>(core.font_info.pixheight - 1);
  platform::_setvieworg(0, 0);
  store_strip(t);
  empty_line(t);
  int16_t left = 0, right = 0;
  toolbox::mouse_status(&left, &right, &t.entry_h, &t.entry_v);

  while (!t.done) {
    t.prev_x = t.x;
    t.prev_y = t.y;
    toolbox::mouse_show();
    mouse_step(t);
    if (platform::kbhit()) key_step(t);
  }
  platform::_setgtextvector(1, 0);
}

// ---- the buffer's size ----------------------------------------------------------------------

void size_char_buffer() {
  const int16_t tallest = fonts::tallest_font_height();
  // Arrows can move the text left of the drawing area, so the widest strip that is put back
  // starts at the screen's left edge. One too wide for the buffer would not be stored, and the
  // put would lay an older strip, taken elsewhere, over the drawing. (Past the edge nothing is
  // put back: the image would not lie wholly on the screen.)
  const int32_t bytes = platform::_imagesize(0, 0, k_area_right, tallest);
  buffers.char_buffer.assign(static_cast<size_t>(std::max<int32_t>(bytes, 0)), std::byte{0});
}

}  // namespace tools
