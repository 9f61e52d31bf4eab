// The arrow cursor drawn over each presented frame.
#include "platform/present/cursor.h"

#include <string_view>

#include "platform/graphics/graphics.h"

namespace platform::present {

namespace {
// '#' outline (black), 'o' fill (white), '.' transparent. Row 0 is the tip (the hot spot).
constexpr std::string_view k_arrow[k_cursor_height] = {
    "#..........",
    "##.........",
    "#o#........",
    "#oo#.......",
    "#ooo#......",
    "#oooo#.....",
    "#ooooo#....",
    "#oooooo#...",
    "#ooooooo#..",
    "#oooooooo#.",
    "#ooooo#####",
    "#oo#oo#....",
    "#o#.#oo#...",
    "##..#oo#...",
    "#....#oo#..",
    ".....####..",
};
constexpr uint32_t k_outline = 0xFF000000;
constexpr uint32_t k_fill = 0xFFFFFFFF;
}  // namespace

void draw_cursor(std::span<uint32_t> frame, int x, int y) {
  for (int row = 0; row < k_cursor_height; ++row) {
    int py = y + row;
    if (py < 0 || py >= k_screen_height) continue;
    for (int col = 0; col < k_cursor_width; ++col) {
      int px = x + col;
      if (px < 0 || px >= k_screen_width) continue;
      char c = k_arrow[row][col];
      if (c == '.') continue;
      frame[static_cast<size_t>(py) * k_screen_width + px] = (c == '#') ? k_outline : k_fill;
    }
  }
}

}  // namespace platform::present
