// The help pages: function keys, mouse, keyboard, in one box over the screen, which is saved
// first and put back when the user leaves.
//
// Sections: the pages' texts; drawing; key loops; helpbox.
#include "workspace/help.h"

#include <array>
#include <cstdint>

#include "globals/globals.h"
#include "fonts/fonts.h"
#include "platform/graphics/graphics.h"
#include "platform/machine/pc.h"
#include "toolbox/getkey.h"
#include "toolbox/key_codes.h"
#include "toolbox/sound.h"

namespace workspace {

namespace {

// ---- the pages' texts -----------------------------------------------------------------------

// The box and the rectangle saved under it.
constexpr int16_t k_left = 150, k_top = 70, k_right = 355, k_bottom = 400;

namespace key = toolbox::key;

constexpr std::array<const char*, 10> k_function_keys = {
    "F1: This Help Menu",   "F2: Scroll Intro",   "F3: Stop Scroll Colors",
    "F4: Reset Std Colors", "F5: Cycle Colors",   "F6: Mirror On/Off",
    "F7: Warp Shape On/Off", "F8: Sound On/Off",  "F9: Clearscreen On/Off",
    "F10: Clear Area",
};

struct ColoredLine {
  int16_t color;
  const char* text;
};

constexpr std::array<ColoredLine, 13> k_mouse_lines = {{
    {12, " Clicking Left Button:"},
    {15, "Draws shapes within the"},
    {15, "drawing area while"},
    {15, "depressed"},
    {12, " Clicking Right Button:"},
    {15, "Selects from color pal-"},
    {15, "ette the active color."},
    {15, "Selects shapes at left"},
    {15, "as the active shape."},
    {15, "Clicking anywhere within"},
    {15, "drawing area resets the"},
    {15, "Quorlith to those"},
    {15, "screen coordinates."},
}};

struct KeyLine {
  const char* key;
  const char* description;
};

constexpr std::array<KeyLine, 11> k_keyboard_lines = {{
    {"r   :", " Lined Rectangle"},
    {"R  :", " Filled Rectangle"},
    {"e  :", " Lined Ellipse"},
    {"E  :", " Solid Ellipse  "},
    {"h  :", " This Help Menu"},
    {"p  :", " Individual Pixels"},
    {"<- :", " -- Linestyle"},
    {"-> :", " ++ Linestyle "},
    {"L  :", " Reset Linestyle"},
    {"ESC:", " Exit Program"},
    {"DEL:", " Clear Box "},
}};

// ---- drawing --------------------------------------------------------------------------------

// Font text in `color` with its top left at (x, y), written across whatever direction the user
// chose for text, so that it stays in the box.
void font_text(int16_t color, int16_t x, int16_t y, const char* text) {
  platform::_setcolor(color);
  platform::_moveto(x, y);
  const platform::xycoord direction = platform::_setgtextvector(1, 0);
  platform::_outgtext(text);
  platform::_setgtextvector(direction.xcoord, direction.ycoord);
}

void fill_black(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  platform::_setcolor(0);
  platform::_rectangle(platform::_GFILLINTERIOR, x1, y1, x2, y2);
}

// A key name in bright magenta and what it does in dark magenta right after it.
void footer_line(const char* key, const char* what, int16_t y) {
  font_text(13, 170, y, key);
  font_text(5, static_cast<int16_t>(172 + platform::_getgtextextent(key)), y, what);
}

void draw_frame() {
  platform::_getimage(k_left, k_top, k_right, k_bottom, globals::buffers.screen_buffer);
  fill_black(k_left, k_top, k_right, k_bottom);
  platform::_setcolor(15);
  platform::_rectangle(platform::_GBORDER, k_left, k_top, k_right, k_bottom);
  fonts::set_font(2, 6);
  font_text(12, 163, 75, "Commands Help");
}

void draw_function_keys_page() {
  fonts::set_font(3, 8);
  font_text(3, 205, 125, "F Keys");
  platform::_settextcolor(1);
  int16_t row = 12;
  for (const char* line : k_function_keys) {
    platform::_settextposition(row++, 22);
    platform::_outtext(line);
  }
  fonts::set_font(1, 4);
  footer_line("PGDN", " For More", 365);
  footer_line("END", " To Return", 380);
}

// A page's black background from (156, 95) to (x2, y2) and its heading at (x, 108).
void page_heading(int16_t x2, int16_t y2, int16_t x, const char* heading) {
  fill_black(156, 95, x2, y2);
  fonts::set_font(3, 6);
  font_text(3, x, 108, heading);
}

// Keeps the footer of the first page below y 348.
void draw_mouse_page() {
  page_heading(348, 348, 165, "Mouse Functions");
  int16_t row = 10;
  for (const ColoredLine& line : k_mouse_lines) {
    platform::_settextcolor(line.color);
    platform::_settextposition(row++, 21);
    platform::_outtext(line.text);
  }
}

void draw_keyboard_page() {
  page_heading(350, 395, 155, "Keyboard Functions");
  int16_t row = 11;
  for (const KeyLine& line : k_keyboard_lines) {
    platform::_settextposition(row++, 22);
    platform::_settextcolor(12);
    platform::_outtext(line.key);
    platform::_settextcolor(15);
    platform::_outtext(line.description);
  }
  fonts::set_font(3, 6);
  font_text(1, 180, 355, "Press A Key");
}

// ---- key loops ------------------------------------------------------------------------------

enum class PageExit { close, next };

// Waits on a page for Esc or End (close) or one of its keys that turn it; refuses the others.
PageExit page_keys(bool down_turns) {
  for (;;) {
    const uint16_t k = toolbox::getkey();
    if (k == key::esc || k == key::end) return PageExit::close;
    if (k == key::pgdn || (down_turns && k == key::down)) return PageExit::next;
    toolbox::warble(1);
  }
}

void show_pages() {
  draw_function_keys_page();
  if (page_keys(false) == PageExit::close) return;
  draw_mouse_page();
  if (page_keys(true) == PageExit::close) return;
  draw_keyboard_page();
  // One byte: an extended key closes with its 0 and leaves its scan code waiting.
  platform::getch();
}

}  // namespace

// ---- helpbox --------------------------------------------------------------------------------

void helpbox() {
  const platform::InPhase help(platform::Phase::help_page);
  const int16_t c = platform::_getcolor();
  platform::_setvieworg(0, 0);
  platform::_getvideoconfig(&globals::core.video_config);
  draw_frame();
  show_pages();
  platform::_putimage(k_left, k_top, globals::buffers.screen_buffer, platform::_GPSET);
  platform::_setcolor(c);
}

}  // namespace workspace
