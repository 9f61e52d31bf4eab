// The text tool: typing text into the drawing in the current font, direction and colour.
#pragma once

#include <array>
#include <cstdint>

namespace tools {

// One text entry's state, from the press that started it to Esc.
struct TextEntry {
  int16_t x = 0, y = 0;            // top left of the current line's text, physical pixels
  int16_t prev_x = 0, prev_y = 0;  // the position at the start of the current pass
  std::array<char, 90> line{};     // the current line, zero-terminated
  int16_t pos = 0;                 // characters on the current line: the index of the next one
  int16_t text_color = 0;
  int16_t strip_height = 0;        // the font's pixel height less 1, read once at the start
  bool done = false;
  bool move = false;               // the position was moved by a key
  int16_t entry_h = 0, entry_v = 0;  // the mouse position when text entry started
};

// The most characters a line takes: deletion needs room past the end of the text.
inline constexpr int16_t k_line_limit = 87;

// Text entry from physical (x, y) until Esc.
void draw_chars(int16_t x, int16_t y);

// One key that is not Esc or an arrow: the line gets its low byte (Backspace and Del delete) and
// is redrawn whole on the strip's clean background; Enter moves down a line. A character past the
// line limit is refused.
void typed_key(TextEntry& t, uint16_t key);

// Sizes char_buffer for the widest strip, from the screen's left edge, at the tallest registered
// font.
void size_char_buffer();

}  // namespace tools
